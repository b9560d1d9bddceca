/*
 * Tells whether a component is in effect, passes changes of its enabled flag to the world, and
 * translates enum names to values and back.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

bool Component::isActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (_enabled == on) return;
    _enabled = on;
    if (_gameObject && _gameObject->world()) _gameObject->world()->OnEnabledChanged(this);
}

// With no values listed, a name stands for its index. An unknown name also returns 0, so only ok
// tells them apart.
int EnumNames::ValueOf(std::string_view name, bool* ok) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i]) {
            *ok = true;
            return values.empty() ? int(i) : values[i];
        }
    *ok = false;
    return 0;
}

const char* EnumNames::NameOf(int value) const {
    for (size_t i = 0; i < names.size(); ++i)
        if ((values.empty() ? int(i) : values[i]) == value) return names[i];
    return nullptr;
}

} // namespace engine
