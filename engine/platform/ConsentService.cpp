/*
 * Keeps the consent answer as two integers in the store, one for answered and one for given, so a
 * missing answer stays distinct from a refusal.
 */
#include "engine/platform/ConsentService.h"

#include "engine/store/KeyValueStore.h"

namespace engine {

ConsentService::ConsentService(KeyValueStore& store, std::string keySuffix)
    : _store(store), _answeredKey(ANSWERED_KEY + keySuffix), _givenKey(GIVEN_KEY + keySuffix) {}

bool ConsentService::HasAnswered() const {
    return _store.GetInt(_answeredKey, 0) == 1;
}
bool ConsentService::IsGiven() const {
    return HasAnswered() && _store.GetInt(_givenKey, 0) == 1;
}

void ConsentService::SetAnswer(bool given) {
    // Written before the answered flag, so HasAnswered does not turn true ahead of its value.
    _store.SetInt(_givenKey, given ? 1 : 0);
    _store.SetInt(_answeredKey, 1);
}

void ConsentService::Reset() {
    _store.DeleteKey(_answeredKey);
    _store.DeleteKey(_givenKey);
}

} // namespace engine
