// kit_particles.cpp - DrawParticleQuads: the effects runtime's quads handed
// to the backend, recorded like every other drawing.
#include "kit_particles.h"
#include "kit_backend.h"

int DrawParticleQuads(const KitParticleVertex* vertices, int count, int blendMode, const Matrix4& view,
                      const Matrix4& projection) {
    KitRecord("DrawParticleQuads", {double(count), double(blendMode)});
    if (!IsKitInitialized() || !vertices || count <= 0 || count % 4 != 0) return -1;
    if (blendMode != KIT_PARTICLE_BLEND_ALPHA && blendMode != KIT_PARTICLE_BLEND_ADD) return -1;
    return GuardKitCall("DrawParticleQuads", -1, [&] {
        Backend_DrawParticles(vertices, count, blendMode, view, projection);
        return 0;
    });
}
