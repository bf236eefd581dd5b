// global_objects.cpp - the definitions of every game global, generated from
// the list in game_state.h. They sit in one translation unit so that the
// objects whose constructors do work are built in the list's order before the
// entry point runs and destroyed in the reverse order after it returns. Their
// destructors free memory only; the kit has released every resource by then.
#include "app/game_state.h"

#define VORLIX_DEFINE_GLOBAL(type, name, ...) std::type_identity_t<type> name{__VA_ARGS__};
VORLIX_GAME_STATE(VORLIX_DEFINE_GLOBAL)
#undef VORLIX_DEFINE_GLOBAL
