// game_state.cpp - the reset and the snapshot of the listed globals.
#include "app/game_state.h"

#include <cstddef>

namespace {

// Plain assignment, element by element for arrays (the key tables, the stage
// and path tables, the caption rows), which `=` cannot copy.
template <class T>
void CopyValue(T& to, const T& from) {
    to = from;
}
template <class T, std::size_t N>
void CopyValue(T (&to)[N], const T (&from)[N]) {
    for (std::size_t i = 0; i < N; ++i) CopyValue(to[i], from[i]);
}

}  // namespace

void ResetGameGlobals() {
    // A fresh GameState holds every first value, built in list order.
    const GameState first;
#define VORLIX_RESET_GLOBAL(type, name, ...) CopyValue(name, first.name);
    VORLIX_GAME_STATE(VORLIX_RESET_GLOBAL)
#undef VORLIX_RESET_GLOBAL
}

GameState CaptureGameState() {
    GameState state;
#define VORLIX_CAPTURE_GLOBAL(type, name, ...) CopyValue(state.name, name);
    VORLIX_GAME_STATE(VORLIX_CAPTURE_GLOBAL)
#undef VORLIX_CAPTURE_GLOBAL
    return state;
}
