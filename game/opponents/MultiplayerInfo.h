#pragma once
// MultiplayerInfo: how invented opponents are presented: a nickname drawn from a fixed table,
// a random country flag, and the flag of the user's own language. Single instance, so any
// screen can ask it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Fields.h"
#include "game/frame/Singletons.h"

namespace Morvane {

class MultiplayerInfo : public MVSingleton<MultiplayerInfo> {
public:
    DINO_COMPONENT(MultiplayerInfo, MVSingleton<MultiplayerInfo>)
    void Describe(engine::FieldVisitor& v) override;

    // The nickname table's data file: 375 entries.
    static constexpr const char* PSEUDOS_DATA = "Data/Nicknames";
    // The language used when the frame has no settings store.
    static constexpr const char* DEFAULT_LANGUAGE = "EN";

    // Any entry of the nickname table, each index equally likely (so a name that appears
    // twice comes up twice as often); empty when the table could not be read.
    std::string GetRandomPseudo() const;
    // Any flag, each equally likely; empty when there is none.
    engine::AssetPath GetRandomFlag() const;
    // The first flag named after the user's language code; otherwise the third flag (or the
    // first, when there are fewer than three); empty when there is none.
    engine::AssetPath GetPlayerFlag() const;
    // The same lookup for a given language code.
    engine::AssetPath GetFlagFor(const std::string& language) const;

    // The nickname table, for inspection.
    static const std::vector<std::string>& Pseudos() { return PSEUDOS(); }
    // A nickname table read from a data file ({"_pseudos": [...]}); empty, with an error
    // naming the file, when it cannot be read.
    static std::vector<std::string> ReadPseudos(std::string_view path);
    // A flag's image name: the last part of its resource path ("Flags/EN" is "EN").
    static std::string FlagName(const engine::AssetPath& flag);

    const std::vector<engine::AssetPath>& sprites() const { return _sprites; }

private:
    static const std::vector<std::string>& PSEUDOS();
    std::string UserLanguage() const;

    std::vector<engine::AssetPath> _sprites;
};

} // namespace Morvane
