// The page's own texts: what it says before the game's texts are loaded, or when the game
// cannot load at all. The keys are the game's translation keys (content/Localization), and
// once the game runs the page asks it for them, in the player's chosen language. One entry
// per language code; a language missing here falls back to English. The site's copy holds
// every WEB_ text of every language, written from the game's tables when the site is staged.
var DINOFORGE_MESSAGES = /* staged: WEB_ texts */ {};
