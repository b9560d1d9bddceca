#pragma once
// ConsentService: whether the user has answered the consent question and what they said,
// kept in the key-value store it is given (the save file in the game, memory in tests).
#include <string>

namespace engine {

class KeyValueStore;

class ConsentService {
public:
    static constexpr const char* ANSWERED_KEY = "CONSENT_ANSWERED";
    static constexpr const char* GIVEN_KEY = "CONSENT_GIVEN";

    explicit ConsentService(KeyValueStore& store, std::string keySuffix = "");

    bool HasAnswered() const;
    // False until answered.
    bool IsGiven() const;
    void SetAnswer(bool given);
    // Forgets the answer (the settings' privacy button asks again).
    void Reset();

private:
    KeyValueStore& _store;
    std::string _answeredKey, _givenKey;
};

} // namespace engine
