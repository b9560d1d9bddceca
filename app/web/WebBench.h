#pragma once
// The browser's figures (bench/run drives them through the page): the booted game, and
// functions the page calls to fill a level with a crowd and time its simulation frames.
namespace app {
class GameApp;
namespace web {
// The game the page runs (null before boot).
GameApp* Game();
} // namespace web
} // namespace app
