// glTF 2.0 meshes through tinygltf: every primitive of every mesh node, baked into one
// mesh in model space with the node transforms applied; the base colour factor becomes
// the vertex colour. Textures and skins are not read (our models are flat-coloured).
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>

#if DINO_HAVE_TINYGLTF
#include <tiny_gltf.h>

#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/JsonText.h"
#endif

namespace engine {

#if DINO_HAVE_TINYGLTF
namespace {

// Far beyond any model a phone draws, and bounding the work of any file: how many nodes the
// scene may place (a node listed twice is placed twice) and how many triangles they may give.
constexpr int MAX_GLTF_NODE_PLACES = 4096;
constexpr size_t MAX_GLTF_INDICES = size_t(3) << 20;

// Where an accessor's elements lie in their buffer: the first one and the step to the next.
struct Elements {
    // Points into the model, as `first` does, so an Elements must not outlive the model it was
    // located in.
    const tinygltf::Accessor* acc = nullptr;
    const unsigned char* first = nullptr;
    size_t stride = 0;
};

// False when the accessor, its view or its buffer is missing, or when its elements (of
// `elementBytes` each; interleaved ones `byteStride` apart when `strided`) run past the
// buffer. A count beyond the buffer's size is refused first, since every element takes at
// least a byte, so the products below cannot wrap around.
bool Locate(const tinygltf::Model& model, int index, size_t elementBytes, bool strided, Elements& out) {
    if (index < 0 || size_t(index) >= model.accessors.size()) return false;
    const auto& acc = model.accessors[size_t(index)];
    if (acc.bufferView < 0 || size_t(acc.bufferView) >= model.bufferViews.size()) return false;
    const auto& view = model.bufferViews[size_t(acc.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) return false;
    const auto& buf = model.buffers[size_t(view.buffer)];
    // A byteStride of zero means tightly packed, so the element size becomes the step. Indices are
    // packed by the format and pass `strided` as false.
    size_t stride = strided && view.byteStride ? view.byteStride : elementBytes;
    size_t start = view.byteOffset + acc.byteOffset;
    if (elementBytes == 0 || acc.count > buf.data.size() || start > buf.data.size()) return false;
    // The span the elements cover (an empty list of attributes still needs room for one).
    size_t span = acc.count ? stride * (acc.count - 1) + elementBytes : strided ? elementBytes : 0;
    // After the last step only the element itself must fit: three float positions 32 bytes apart
    // span 32 * 2 + 12 = 76 bytes, not 96, since an interleaved buffer may end right there.
    if (start + span > buf.data.size()) return false;
    out = {&acc, buf.data.data() + start, stride};
    return true;
}

// The element layout an accessor declares, read before its bytes are located.
const tinygltf::Accessor* AccessorAt(const tinygltf::Model& model, int index) {
    return index >= 0 && size_t(index) < model.accessors.size() ? &model.accessors[size_t(index)] : nullptr;
}

// The `index`th value of type V from `p`. Nothing aligns a buffer's bytes for V: the offsets
// and strides are the file's, so the value is copied out rather than read in place.
template <class V> V Load(const unsigned char* p, int index = 0) {
    V v;
    std::memcpy(&v, p + sizeof(V) * size_t(index), sizeof(V));
    return v;
}

template <class T>
bool ReadAccessor(const tinygltf::Model& model, int index, int components, std::vector<T>& out) {
    const tinygltf::Accessor* declared = AccessorAt(model, index);
    if (!declared) return false;
    int compSize = tinygltf::GetComponentSizeInBytes(uint32_t(declared->componentType));
    int count = tinygltf::GetNumComponentsInType(uint32_t(declared->type));
    Elements e;
    if (compSize <= 0 || count != components || !Locate(model, index, size_t(compSize * count), true, e))
        return false;
    const tinygltf::Accessor& acc = *e.acc;
    out.resize(acc.count);
    for (size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = e.first + e.stride * i;
        float* dst = reinterpret_cast<float*>(&out[i]);
        for (int c = 0; c < components; ++c) {
            switch (acc.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT:
                dst[c] = Load<float>(p, c);
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                dst[c] = float(p[c]) / 255.f;
                break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                dst[c] = float(Load<uint16_t>(p, c)) / 65535.f;
                break;
            case TINYGLTF_COMPONENT_TYPE_BYTE: // signed normalised: -127 and -128 are both -1
                dst[c] = std::max(float(Load<int8_t>(p, c)) / 127.f, -1.f);
                break;
            case TINYGLTF_COMPONENT_TYPE_SHORT:
                dst[c] = std::max(float(Load<int16_t>(p, c)) / 32767.f, -1.f);
                break;
            default:
                return false;
            }
        }
    }
    return true;
}

bool ReadIndices(const tinygltf::Model& model, int index, std::vector<uint32_t>& out) {
    const tinygltf::Accessor* declared = AccessorAt(model, index);
    if (!declared) return false;
    int size = tinygltf::GetComponentSizeInBytes(uint32_t(declared->componentType));
    Elements e;
    if (size <= 0 || !Locate(model, index, size_t(size), false, e)) return false;
    const tinygltf::Accessor& acc = *e.acc;
    out.resize(acc.count);
    for (size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = e.first + e.stride * i;
        if (size == 1)
            out[i] = p[0];
        else if (size == 2)
            out[i] = Load<uint16_t>(p);
        else
            out[i] = Load<uint32_t>(p);
    }
    return true;
}

// The node's local transform, either from its full matrix or composed so that scale applies first,
// then rotation, then translation. Absent components keep their identity values.
Mat4 NodeMatrix(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        // glTF and glm both store matrices column by column, so the values copy straight across.
        for (int i = 0; i < 16; ++i)
            glm::value_ptr(m)[i] = float(n.matrix[size_t(i)]);
        return m;
    }
    Mat4 m(1);
    if (n.translation.size() == 3)
        m = glm::translate(m,
                           Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
    // glTF stores x, y, z, w, while this constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(
            Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2])));
    return m;
}

bool AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const Mat4& m, MeshData& out,
                  std::string& error) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return true; // lines and points: skipped
    MeshData part;
    auto pos = prim.attributes.find("POSITION");
    if (pos == prim.attributes.end() || !ReadAccessor(model, pos->second, 3, part.positions)) {
        error = "a primitive has no readable POSITION";
        return false;
    }
    if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end())
        ReadAccessor(model, it->second, 3, part.normals);
    if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
        ReadAccessor(model, it->second, 2, part.uvs);
    std::vector<Vec4> colors;
    if (auto it = prim.attributes.find("COLOR_0"); it != prim.attributes.end())
        ReadAccessor(model, it->second, 4, colors);
    Color base = Color::White();
    if (prim.material >= 0 && size_t(prim.material) < model.materials.size()) {
        const auto& f = model.materials[size_t(prim.material)].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) base = Color(float(f[0]), float(f[1]), float(f[2]), float(f[3]));
    }
    for (size_t i = 0; i < part.positions.size(); ++i) {
        Vec4 c = i < colors.size() ? colors[i] : Vec4(1);
        part.colors.emplace_back(base.r * c.r, base.g * c.g, base.b * c.b, base.a * c.a);
    }
    if (prim.indices >= 0) {
        if (!ReadIndices(model, prim.indices, part.indices)) {
            error = "a primitive has unreadable indices";
            return false;
        }
    } else {
        for (uint32_t i = 0; i < part.positions.size(); ++i)
            part.indices.push_back(i);
    }
    for (uint32_t idx : part.indices)
        if (idx >= part.positions.size()) {
            error = "an index is out of range";
            return false;
        }
    if (part.normals.size() != part.positions.size())
        part.normals.assign(part.positions.size(), Vec3(0, 1, 0));
    if (out.indices.size() + part.indices.size() > MAX_GLTF_INDICES) {
        error = "the model has more than " + std::to_string(MAX_GLTF_INDICES / 3) + " triangles";
        return false;
    }
    out.Append(part, m);
    return true;
}

// A node listed as a child twice is placed twice, with all of its subtree, so a tree of such
// nodes doubles its work with every level: the places (`placed` so far) are counted.
bool AddNode(const tinygltf::Model& model, int index, const Mat4& parent, MeshData& out, std::string& error,
             int depth, int& placed) {
    if (index < 0 || size_t(index) >= model.nodes.size() || depth > 64) return true;
    if (++placed > MAX_GLTF_NODE_PLACES) {
        error = "the node tree places more than " + std::to_string(MAX_GLTF_NODE_PLACES) +
                " nodes (nodes listed as children more than once?)";
        return false;
    }
    const auto& node = model.nodes[size_t(index)];
    Mat4 m = parent * NodeMatrix(node);
    if (node.mesh >= 0 && size_t(node.mesh) < model.meshes.size())
        for (const auto& prim : model.meshes[size_t(node.mesh)].primitives)
            if (!AddPrimitive(model, prim, m, out, error)) return false;
    for (int child : node.children)
        if (!AddNode(model, child, m, out, error, depth + 1, placed)) return false;
    return true;
}

// The JSON part of a text or binary glTF file (a binary one's first chunk); empty when the
// file is too short to have one, which the loader then reports.
std::string_view JsonPart(const std::string& bytes, bool binary) {
    if (!binary) return bytes;
    if (bytes.size() < 20) return {};
    uint32_t length = Load<uint32_t>(reinterpret_cast<const unsigned char*>(bytes.data()) + 12);
    return std::string_view(bytes).substr(20, length);
}

bool ReadModel(const std::string& file, tinygltf::Model& model, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        error = file + ": cannot be read";
        return false;
    }
    if (bytes.size() > std::numeric_limits<unsigned int>::max()) {
        error = file + ": too large";
        return false;
    }
    bool binary = file.size() > 4 && file.substr(file.size() - 4) == ".glb";
    // The loader walks what it parsed recursively: nesting is bounded first.
    if (std::optional<std::string> deep = JsonTooDeep(JsonPart(bytes, binary), file)) {
        error = *deep;
        return false;
    }
    tinygltf::TinyGLTF loader;
    std::string warn, err, dir = std::filesystem::path(file).parent_path().string();
    auto size = static_cast<unsigned int>(bytes.size());
    bool ok =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                             reinterpret_cast<const unsigned char*>(bytes.data()), size, dir)
               : loader.LoadASCIIFromString(&model, &err, &warn, bytes.data(), size, dir);
    if (!ok) error = file + ": " + (err.empty() ? std::string("not a glTF file") : err);
    return ok;
}

} // namespace

bool LoadGltf(const std::string& file, MeshData& out, std::string& error) {
    tinygltf::Model model;
    if (!ReadModel(file, model, error)) return false;
    out = MeshData();
    std::string nodeError;
    std::vector<int> roots;
    if (model.scenes.empty()) {
        // No scene: every node that is nobody's child is a root.
        std::vector<bool> isChild(model.nodes.size(), false);
        for (const auto& n : model.nodes)
            for (int c : n.children)
                if (c >= 0 && size_t(c) < isChild.size()) isChild[size_t(c)] = true;
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (!isChild[i]) roots.push_back(int(i));
    } else {
        size_t scene = model.defaultScene >= 0 && size_t(model.defaultScene) < model.scenes.size()
                           ? size_t(model.defaultScene)
                           : 0;
        roots = model.scenes[scene].nodes;
    }
    int placed = 0;
    for (int n : roots)
        if (!AddNode(model, n, Mat4(1), out, nodeError, 0, placed)) {
            error = file + ": " + nodeError;
            return false;
        }
    if (out.indices.empty()) {
        error = file + ": no triangles";
        return false;
    }
    out.MakeFlat();
    return true;
}
#else
bool LoadGltf(const std::string& file, MeshData&, std::string& error) {
    error = file + ": this build has no glTF support (tinygltf was not found)";
    return false;
}
#endif

} // namespace engine
