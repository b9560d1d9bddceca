/*
 * Draws nicknames and flags for opponents and finds the flag that matches the user's language. The
 * nickname table is one static copy shared by every caller, while the flags come from _sprites,
 * which Describe exposes as a field. A flag is matched by its image name, with a fallback by
 * position, so the order of _sprites matters.
 */
#include "game/opponents/MultiplayerInfo.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/frame/MVManager.h"
#include "game/services/MVDataManager.h"

namespace Morvane {

// An empty table left by a failed read is kept like any other, so the file is not tried again
// through this path.
const std::vector<std::string>& MultiplayerInfo::PSEUDOS() {
    // Read once, on first use; "Player209" is listed in the file twice on purpose.
    static const std::vector<std::string> table = ReadPseudos(PSEUDOS_DATA);
    return table;
}

std::vector<std::string> MultiplayerInfo::ReadPseudos(std::string_view path) {
    struct File {
        std::vector<std::string> _pseudos;
        void Describe(engine::FieldVisitor& v) { v.Field("_pseudos", _pseudos); }
    } file;
    if (!engine::Resources::LoadData(path, file))
        engine::Debug::LogError("MultiplayerInfo: the nickname table '" + std::string(path) +
                                "' could not be read; opponents go without nicknames");
    // A member of a local object is not moved implicitly; without std::move the whole table would
    // be copied.
    return std::move(file._pseudos);
}

void MultiplayerInfo::Describe(engine::FieldVisitor& v) {
    MVSingleton<MultiplayerInfo>::Describe(v);
    v.Field("_sprites", _sprites);
}

std::string MultiplayerInfo::GetRandomPseudo() const {
    const auto& table = PSEUDOS();
    if (table.empty()) return {};
    return table[size_t(engine::Random::Range(0, int(table.size())))];
}

engine::AssetPath MultiplayerInfo::GetRandomFlag() const {
    if (_sprites.empty()) return {};
    return _sprites[size_t(engine::Random::Range(0, int(_sprites.size())))];
}

engine::AssetPath MultiplayerInfo::GetPlayerFlag() const {
    return GetFlagFor(UserLanguage());
}

engine::AssetPath MultiplayerInfo::GetFlagFor(const std::string& language) const {
    for (const engine::AssetPath& flag : _sprites)
        if (FlagName(flag) == language) return flag;
    // The match above is exact, case included. With flags FR, EN, DE, ES, the code "IT" or "en"
    // matches nothing and gives DE.
    if (_sprites.size() > 2) return _sprites[2];
    if (!_sprites.empty()) return _sprites.front();
    return {};
}

std::string MultiplayerInfo::FlagName(const engine::AssetPath& flag) {
    size_t slash = flag.path.find_last_of('/');
    return slash == std::string::npos ? flag.path : flag.path.substr(slash + 1);
}

std::string MultiplayerInfo::UserLanguage() const {
    if (MVManager* hub = mvManager())
        if (MVDataManager* data = hub->GetDataManager()) return data->GetLanguage();
    return DEFAULT_LANGUAGE;
}

} // namespace Morvane
