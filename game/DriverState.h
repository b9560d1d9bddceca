#pragma once
// A summary of the running game for the driver's "state" command and the autoplay bot.
#include <nlohmann/json_fwd.hpp>

namespace Morvane {

// {"state":"Home"|"Playing"|"Lose"|"Win","level":L,"bossLevel":B,"kills":K,"maxEnemy":M,
//  "map":"<template name>","isBoss":bool,"player":{"hp":H,"maxHp":X,"position":[x,y,z],"spells":[...]}}
nlohmann::json DescribeGameState();

} // namespace Morvane
