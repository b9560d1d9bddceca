"""The walk through the game's screens shared by the checks that look at every screen: a player on
level 3 (so a bonus is offered) sees the bonus offer, the advertisement stand-in, home with each
part switched to a locked one, settings, the consent dialog, play, the pause panel, win with its
unlock progress, and, after another game, lose."""


def walk(g, look):
    """Goes through the screens, calling look(name) on each."""
    def shown(name):
        return any(o["active"] for o in g.objects(name=name))
    g.wait_state("Home")
    g.step(60)
    assert shown("bNoThanks"), "the bonus offer is shown"
    look("bonus offer")
    g.tap("bActivate")
    g.step(30)
    look("advertisement")
    g.step(400)
    if shown("AdClose"):
        look("advertisement over")
        g.tap("AdClose")
    g.step(30)
    if shown("bNoThanks"):
        g.tap("bNoThanks")
    g.step(40)
    look("home")
    for button in ("bNextHead", "bNextBody", "bNextTail"):
        g.tap(button)
        g.step(10)
        look("home after " + button)
        g.tap(button.replace("Next", "Prev"))
        g.step(10)
    g.tap("bSetting")
    g.step(30)
    look("settings")
    g.tap("DataPrivacy")
    g.step(20)
    assert shown("ConsentDialog"), "the consent dialog opens"
    look("consent")
    g.tap("Decline")
    g.step(20)
    g.tap("Close")
    g.step(20)
    g.tap("bPlay")
    g.wait_state("Playing", max_frames=600)
    g.step(60)
    look("play")
    g.tap("bBack")
    g.step(20)
    look("pause")
    g.tap("bResume")
    g.step(20)
    g.kill_all_enemies()
    g.wait_state("Win", max_frames=2000)
    g.step(90)
    look("win")
    for _ in range(3):
        g.step(120)
        look("win later")
    for button in ("bNext", "bClaim", "bNext"):
        if g.state()["state"] == "Home":
            break
        if shown(button):
            g.tap(button)
            g.step(60)
    g.wait_state("Home", max_frames=600)
    g.step(30)
    if shown("bNoThanks"):
        g.tap("bNoThanks")
        g.step(40)
    g.tap("bPlay")
    g.wait_state("Playing", max_frames=600)
    g.step(30)
    for p in g.objects(component="Player"):
        g.send(cmd="call", id=p["id"], component="Player", method="TakeDamage", args=[1e7])
    g.wait_state("Lose", max_frames=600)
    g.step(60)
    look("lose")
