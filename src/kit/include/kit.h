// kit.h - the whole kit API. Game code includes this (or the area headers).
#pragma once

#include "kit_types.h"
#include "kit_math.h"
#include "kit_system.h"
#include "kit_input.h"
#include "kit_draw2d.h"
#include "kit_text.h"
#include "kit_image.h"
#include "kit_draw3d.h"
#include "kit_shadow.h"
#include "kit_shader.h"
#include "kit_model.h"
#include "kit_file.h"
#include "kit_random.h"
#include "kit_particles.h"
