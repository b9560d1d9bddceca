#pragma once
// LifeBarUi: the life bar over a fighter. The bar is a flat quad (this object's renderer)
// whose width follows the health fraction, shrinking toward one end; it sits two levels below
// the pivot object that it turns toward the game camera each frame:
//   LifeBar (pivot, faces the camera) / Frame / Fill (LifeBarUi + MeshRenderer quad)
// A pivot facing the camera shows its local +x end on the screen's left, so the fill keeps
// that end and gives up the other. A sibling quad named "Lost" shows the health just lost:
// it holds a moment after a hit, then runs down to the fill. An empty bar is not drawn at all
// (its frame included): a dead fighter shows none. A bar may wait for its first blow
// (`hiddenUntilHurt`, the computer's dinosaurs): in a crowd only the fighters in the fight
// show a bar, and an untouched one shows none. A bar nearer the camera than the play view's
// distance shrinks with its nearness, so a fighter passing in front of the user's dinosaur
// does not lay a bar twice the size of the others over it.
#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderComponents.h"
#include "game/feel/LostTrail.h"
#include "game/frame/MVBehaviour.h"

namespace Morvane {

class LifeBarUi : public MVBehaviour {
public:
    DINO_COMPONENT(LifeBarUi, MVBehaviour)
    void Describe(engine::FieldVisitor& v) override;
    // Far from the detail focus a bar turns to the camera once in this many frames.
    static constexpr int FAR_TURN_INTERVAL = 4;
    // Real seconds the trail holds after a hit, and the share of the bar it runs per second.
    static constexpr float TRAIL_HOLD = 0.35f;
    static constexpr float TRAIL_SPEED = 0.9f;
    // Metres from the camera within which a bar keeps its size on screen, and the least share
    // of its size it shrinks to.
    static constexpr float EVEN_DISTANCE = 16.f;
    static constexpr float LEAST_SHARE = 0.6f;
    // The pivot's scale for a bar `distance` metres from the camera.
    static float ShareAt(float distance);

    void Awake() override;
    void Update() override;

    // Sets the fill to the health fraction: never below 0 (an empty bar), at most full.
    void UpdateUI(float value);

    float fillAmount() const { return _fillAmount; }
    // Whether the bar is drawn now.
    bool shown() const;
    // An untouched bar is not drawn until its first blow.
    bool hiddenUntilHurt = false;
    float trailAmount() const { return _lost.amount; }
    engine::MeshRenderer* image() const { return _image.get(); }
    // The object turned toward the camera (the grandparent), or null.
    engine::Transform* pivot() const;

private:
    void ApplyFill();
    void StepTrail();
    void Fit(engine::Transform* quad, float amount) const;

    engine::Ref<engine::MeshRenderer> _image;
    engine::Ref<engine::MeshRenderer> _trail;
    float _fillAmount = 1;
    LostTrail _lost{TRAIL_HOLD, TRAIL_SPEED};
    float _fullWidth = -1; // the quad's width when full; read from the template at creation
    float _keptEdge = 0;   // local x of the end the fill keeps
    bool _far = false;     // far from the detail focus when last looked at
    bool _hurt = false;    // has taken a blow since it was made
};

} // namespace Morvane
