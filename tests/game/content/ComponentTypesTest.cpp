// The component types as templates and the driver meet them: each registered type is made by
// its name and answers it, and a call by a type's name reaches the methods registered once on
// its bases, through the same lookups the driver's "call" makes (FindOn, then FindMethod).
#include <string>
#include <vector>

#include "engine/assets/Registry.h"
#include "tests/game/common/HeadlessGameTest.h"

namespace {

using engine::ComponentDecl;
using engine::ComponentRegistry;

class ComponentTypesTest : public HeadlessGameTest {
protected:
    ComponentTypesTest() : HeadlessGameTest(29) {}
    // An object that never comes to life, to hold components made by name.
    engine::GameObject* Holder() {
        engine::GameObject* holder = world->CreateGameObject("Holder");
        holder->SetActive(false);
        return holder;
    }
};

TEST_F(ComponentTypesTest, EveryTypeIsMadeByItsNameAndReachesItsBasesMethods) {
    engine::GameObject* holder = Holder();
    for (const std::string& name : ComponentRegistry::TypeNames()) {
        SCOPED_TRACE(name);
        const engine::ComponentType* type = ComponentRegistry::Find(name);
        ASSERT_NE(type->decl, nullptr);
        EXPECT_EQ(type->decl->name, name);
        if (!type->create) continue; // a base made only through its subclasses
        engine::GameObject* go = world->CreateGameObject(name, holder->transform());
        engine::Component* c = go->AddComponent(ComponentRegistry::Create(name));
        EXPECT_EQ(c->TypeName(), name);
        EXPECT_EQ(ComponentRegistry::FindOn(go, name), c);
        for (const ComponentDecl* base = type->decl->base; base; base = base->base)
            for (const std::string& method : ComponentRegistry::MethodNames(base->name)) {
                EXPECT_NE(ComponentRegistry::FindMethod(name, method), nullptr)
                    << base->name << "." << method;
                if (ComponentRegistry::Find(base->name)) {
                    EXPECT_EQ(ComponentRegistry::FindOn(go, base->name), c);
                }
            }
    }
}

struct Inherited {
    const char* type;
    const char* method;
    const char* base; // where the method is registered, once
};

const Inherited INHERITED[] = {
    {"EnemyDino", "TakeDamage", "IADino"},     {"AllyDino", "TakeDamageOverTime", "IADino"},
    {"MenuHome", "Display", "AMenu"},          {"MenuWinUnlock", "Hide", "AMenu"},
    {"BMReward", "Display", "AMenu"},          {"GiantBonus", "Activate", "Bonus"},
    {"ExplosionBonus", "Deactivate", "Bonus"},
};

TEST_F(ComponentTypesTest, AMethodRegisteredOnABaseIsTheOneADerivedTypeCalls) {
    for (const Inherited& c : INHERITED) {
        SCOPED_TRACE(std::string(c.type) + "." + c.method);
        const engine::MethodFn* onBase = ComponentRegistry::FindMethod(c.base, c.method);
        ASSERT_NE(onBase, nullptr);
        EXPECT_EQ(ComponentRegistry::FindMethod(c.type, c.method), onBase);
    }
}

} // namespace
