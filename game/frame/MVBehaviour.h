#pragma once
// MVBehaviour: base of every game component. It carries the shared references to the
// main singletons of the running game, a delayed action owned by the component, the
// screen scale factors, a destruction hook skipped during shutdown and the on-screen
// keyboard request.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/input/Keyboard.h"

namespace Morvane {

class Game;
class DataManager;
class ResourcesManager;
class MVManager;
class Player;
class Cam;

class MVBehaviour : public engine::Component {
public:
    static engine::Ref<Game> GAME;
    static engine::Ref<DataManager> DATAMANAGER;
    static engine::Ref<ResourcesManager> RESOURCESMANAGER;
    static engine::Ref<MVManager> MVMANAGER;
    static engine::Ref<Player> PLAYER;
    static engine::Ref<Cam> CAM;

    // The properties are templates so that this header needs no game type: they are
    // instantiated where the caller sees the full type.
    template <class T = Game> T* game() const { return static_cast<T*>(GAME.GetObject()); }
    template <class T = Game> void setGame(T* g) { GAME = g; }
    template <class T = DataManager> T* dataManager() const {
        return static_cast<T*>(DATAMANAGER.GetObject());
    }
    template <class T = DataManager> void setDataManager(T* d) { DATAMANAGER = d; }
    template <class T = ResourcesManager> T* resourcesManager() const {
        return static_cast<T*>(RESOURCESMANAGER.GetObject());
    }
    template <class T = ResourcesManager> void setResourcesManager(T* r) { RESOURCESMANAGER = r; }
    template <class T = MVManager> T* mvManager() const { return static_cast<T*>(MVMANAGER.GetObject()); }
    void setMvManager(MVManager*) {} // the hub registers itself; callers cannot replace it
    template <class T = Player> T* player() const { return static_cast<T*>(PLAYER.GetObject()); }
    template <class T = Player> void setPlayer(T* p) { PLAYER = p; }
    template <class T = Cam> T* cam() const { return static_cast<T*>(CAM.GetObject()); }
    template <class T = Cam> void setCam(T* c) { CAM = c; }

    bool IsInit() const;

    // Runs `lambda` once, `delay` seconds later (game time unless `unscaleTIme`), as a
    // timed sequence owned by this component: it dies with the component.
    void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);

    static float ScreenScaleW();
    static float ScreenScaleH();

    // Opens the on-screen keyboard; `action` receives the text once the user confirms.
    void OpenKeyboard(std::function<void(std::string)> action, const std::string& text,
                      engine::KeyboardType type = engine::KeyboardType::Default, bool autocorrection = true,
                      bool multiline = false, bool secure = false, bool alert = false,
                      const std::string& textPlaceholder = "", int characterLimit = 0);

    void Awake() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    virtual void OnDestroyNotQuitting() {}

    // Clears every shared reference (between test worlds; the game itself never does).
    static void ResetSharedReferences();

protected:
    bool isQuitting = false;
    std::function<void(std::string)> _keyboardAction;
    std::shared_ptr<engine::TouchScreenKeyboard> _keyboard;
};

} // namespace Morvane
