#pragma once
// Finds the line of a value inside JSON text from its JSON pointer ("/children/0/name"),
// so that load errors can name the line. Only used on the error path.
#include <string>
#include <string_view>

namespace engine {

// 1-based line of the value at `pointer` (or of its nearest existing ancestor).
int LineOfPointer(std::string_view text, std::string_view pointer);
// 1-based line of a byte offset.
int LineOfOffset(std::string_view text, size_t offset);

} // namespace engine
