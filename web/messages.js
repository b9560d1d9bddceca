// The page's own texts: what it says before the game's texts are loaded, or when the game
// cannot load at all. The keys are the game's translation keys (content/Localization), and
// once the game runs the page asks it for them, in the player's chosen language. One entry
// per language code; a language missing here falls back to English.
var DINOFORGE_MESSAGES = {
  EN: {
    WEB_TOO_OLD: 'This browser is too old for the game. Update it, or open the game in a recent Chrome, Firefox, Safari or Edge.',
    WEB_NO_WEBGL: 'This browser cannot draw the game\u2019s 3D scenes: WebGL 2 is off or missing. Turn on hardware acceleration in the browser\u2019s settings, update the browser, or try another one.',
    WEB_START_FAILED: 'The game could not start. Reload the page; if it happens again, update the browser or try another one.',
    WEB_TURN_UPRIGHT: 'Turn your phone upright to play'
  },
  FR: {
    WEB_TOO_OLD: 'Ce navigateur est trop ancien pour le jeu. Mettez-le \u00e0 jour, ou ouvrez le jeu dans un Chrome, Firefox, Safari ou Edge r\u00e9cent.',
    WEB_NO_WEBGL: 'Ce navigateur ne peut pas afficher la 3D du jeu : WebGL 2 est d\u00e9sactiv\u00e9 ou absent. Activez l\u2019acc\u00e9l\u00e9ration mat\u00e9rielle dans les r\u00e9glages du navigateur, mettez-le \u00e0 jour ou essayez-en un autre.',
    WEB_START_FAILED: 'Le jeu n\u2019a pas pu d\u00e9marrer. Rechargez la page ; si cela se reproduit, mettez \u00e0 jour le navigateur ou essayez-en un autre.',
    WEB_TURN_UPRIGHT: 'Tournez votre t\u00e9l\u00e9phone \u00e0 la verticale pour jouer'
  }
};
