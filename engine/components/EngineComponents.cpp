/*
 * Calls the registration function of each engine module in turn, so one call covers physics,
 * render, animation, UI, navigation and audio component types.
 */
#include "engine/components/EngineComponents.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/RegisterUi.h"

namespace engine {

void RegisterEngineComponents() {
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterAnimComponents();
    RegisterUiComponents();
    RegisterNavComponents();
    RegisterAudioComponents();
}

} // namespace engine
