// Numbers whose cost grows with them (how many particles a system holds or a burst emits, how
// long a trail keeps its points) are held to a bound: a template's value beyond it is named
// with its file, line and field, and no value, read or set by code, makes an effect allocate
// without end.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Effects.h"
#include "engine/render/RenderComponents.h"

using namespace engine;

namespace {
class EffectBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderComponents();
        Debug::SetPrinting(false);
        Debug::ClearCapture();
    }
    void TearDown() override { Debug::SetPrinting(true); }

    // An effect whose one component has the given fields, one per line.
    GameObject* Load(const std::string& type, const std::string& fields) {
        t.path = "Effects/Bounded";
        t.file = "Effects/Bounded.json";
        t.text =
            "{\n\"name\": \"Fx\",\n\"components\": [{\n\"type\": \"" + type + "\",\n" + fields + "\n}]\n}\n";
        t.root = nlohmann::json::parse(t.text);
        return InstantiateTemplate(t);
    }
    int LineOf(const std::string& what) const {
        size_t at = t.text.find(what);
        return at == std::string::npos ? 0
                                       : 1 + int(std::count(t.text.begin(), t.text.begin() + long(at), '\n'));
    }
    static std::string Errors() {
        std::string out;
        for (const LogLine& l : Debug::Lines())
            if (l.level == LogLevel::Error) out += l.text + "\n";
        return out;
    }

    World world;
    Template t;
};
} // namespace

TEST_F(EffectBoundsTest, ATemplateValueBeyondItsBoundIsNamedAndHeld) {
    struct Case {
        const char* type;
        const char* fields;
        const char* field; // the one named, empty when none is
        const char* message;
        int particles; // the system's maxParticles or first burst count after loading, or -1
    };
    const Case CASES[] = {
        {"ParticleSystem", "\"maxParticles\": 1000000000", "maxParticles",
         "1000000000 is outside 0 to 2000; held at 2000", 2000},
        {"ParticleSystem", "\"maxParticles\": -5", "maxParticles", "-5 is outside 0 to 2000; held at 0", 0},
        {"ParticleSystem", "\"maxParticles\": 300", "", "", 300},
        {"ParticleSystem", "\"bursts\": [{\"time\": 0,\n\"count\": 2000000000}]", "count",
         "2000000000 is outside 0 to 2000; held at 2000", 2000},
        {"TrailRenderer", "\"time\": 1e9", "time", "1e+09 is outside 0 to 10; held at 10", -1},
        {"TrailRenderer", "\"time\": 0.25", "", "", -1},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.fields);
        Debug::ClearCapture();
        GameObject* fx = Load(c.type, c.fields);
        ASSERT_NE(fx, nullptr);
        const std::string errors = Errors();
        if (*c.field) {
            std::string where = "Effects/Bounded.json:" + std::to_string(LineOf("\"" + std::string(c.field)));
            EXPECT_EQ(Debug::ErrorCount(), 1) << errors;
            for (const std::string& part :
                 {where, "field '" + std::string(c.field) + "'", std::string(c.message)})
                EXPECT_NE(errors.find(part), std::string::npos) << part << " in " << errors;
        } else {
            EXPECT_EQ(errors, "");
        }
        if (auto* p = fx->GetComponent<ParticleSystem>()) {
            EXPECT_EQ(p->bursts.empty() ? p->maxParticles : p->bursts[0].count, c.particles);
        }
        if (auto* trail = fx->GetComponent<TrailRenderer>()) {
            EXPECT_LE(trail->time, TrailRenderer::MAX_TIME);
        }
        world.Destroy(fx);
        world.Frame(0.02f);
    }
}

// Values set by code get the same bounds when the effect runs.
TEST_F(EffectBoundsTest, NoFieldSetByCodeMakesAnEffectGrowWithoutEnd) {
    struct Case {
        const char* what;
        int maxParticles;
        float rate;
        int burst;
    };
    const Case CASES[] = {
        {"a huge capacity and rate", 1000000000, 1e30f, 0},
        {"an infinite rate", INT_MAX, INFINITY, 0},
        {"a rate that is not a number", 1000000, NAN, 0},
        {"a burst of two billion", INT_MAX, 0, INT_MAX},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        auto* p = world.CreateGameObject("Fx")->AddComponent<ParticleSystem>();
        p->startLifetime = 100;
        p->maxParticles = c.maxParticles;
        p->rateOverTime = c.rate;
        if (c.burst) p->bursts = {{0, c.burst}};
        p->Play();
        for (int i = 0; i < 10; ++i)
            world.Frame(0.02f);
        // Full, except for the rate that is not a number: that one emits nothing.
        EXPECT_EQ(p->particleCount(), std::isnan(c.rate) ? 0 : ParticleSystem::MAX_PARTICLES);
        world.Destroy(p->gameObject());
        world.Frame(0.02f);
    }

    auto* trail = world.CreateGameObject("Trail")->AddComponent<TrailRenderer>();
    trail->time = 1e9f;
    trail->minVertexDistance = 0;
    for (int i = 0; i < 3000; ++i) {
        trail->transform()->SetPosition(Vec3(float(i), 0, 0));
        world.Frame(1 / 60.f);
    }
    EXPECT_EQ(trail->points().size(), TrailRenderer::MAX_POINTS);
    EXPECT_EQ(trail->points().back().position, Vec3(2999, 0, 0)) << "the newest stay";
}
