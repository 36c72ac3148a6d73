# The game's version: the one place it is written. The program's --version, the package, the
# desktop metadata and the menu's about line all take it from here.
set(CROSSBOARD_VERSION 1.0.0)
set(CROSSBOARD_RELEASE_DATE 2026-12-25)
