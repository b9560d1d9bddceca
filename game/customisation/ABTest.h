#pragma once
// The A/B test sample of this installation, and two components that remove scene objects
// by it. The samples are "control" plus the configured names, each with the same share;
// the sample is drawn once, at the first query, and stored for good. Names are compared
// in their normalised form: the test version, "-", the name in lower case ("3-slow").
#include <string>
#include <vector>

#include "game/frame/MVBehaviour.h"

namespace Morvane {

class ABTest {
public:
    static constexpr const char* CONTROL = "control";

    static std::string NormalisedName(const std::string& name);
    // Empty without configured samples; otherwise "control" first, then the configured ones.
    static std::vector<std::string> Samples();
    // The first sample i with r < (i + 1) / n; empty when none qualifies.
    static std::string Pick(float r, const std::vector<std::string>& samples);

    // The stored sample (drawn and stored at the first query), read once per run; a test
    // build's forced sample replaces it.
    static std::string GetPlayerSample();
    // Whether the player's sample is `name` (normalised); remembered per name for the run.
    static bool IsPlayerSample(const std::string& name);

    // Forgets what this run has read (a new game world in the same process).
    static void ResetRun();
};

// Removes its object when the player is in the sample `AB_Sample`.
class DestroyOnAB : public MVBehaviour {
public:
    DINO_COMPONENT(DestroyOnAB, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    std::string AB_Sample;

    void Awake() override;
};

// Removes its object unless the player is in the sample `_nameMandatoryAB`.
class DestroyIfNotAB : public MVBehaviour {
public:
    DINO_COMPONENT(DestroyIfNotAB, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;

    std::string _nameMandatoryAB;

    void Awake() override;
};

} // namespace Morvane
