// The effects' particle quads in a real window: placed by the kit's camera and
// projection, shaped by their sprite, blended over what lies below.
#include "screen_fixture.h"

#include "kit_backend.h"

namespace {

class ParticleScreen : public ScreenTest {};

// A quad of 2 * half world units round a centre, facing the kit's default
// camera (which sees the point (x, y, 0) at screen pixel (x, height - y)).
std::vector<KitParticleVertex> Quad(float cx, float cy, float half, unsigned char sprite, Rgb colour) {
    std::vector<KitParticleVertex> v;
    const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
    for (const auto& c : corners)
        v.push_back({cx + c[0] * half, cy + c[1] * half, 0, c[2], c[3], (unsigned char)colour.r,
                     (unsigned char)colour.g, (unsigned char)colour.b, 255, sprite, {0, 0, 0}});
    return v;
}

TEST_F(ParticleScreen, DotsAndRingsLandWhereTheCameraSeesThem) {
    DecodedImage frame;
    RunFrame(
        [] {
            auto dot = Quad(300, 720 - 200, 50, KIT_SPRITE_DOT, {255, 255, 0});
            auto ring = Quad(900, 720 - 400, 100, KIT_SPRITE_RING, {0, 255, 255});
            Backend_DrawParticles(dot.data(), 4, KIT_PARTICLE_BLEND_ALPHA, GetViewMatrix(), GetProjectionMatrix());
            Backend_DrawParticles(ring.data(), 4, KIT_PARTICLE_BLEND_ADD, GetViewMatrix(), GetProjectionMatrix());
        },
        "screen_particles.png", &frame);
    // The dot is full at its centre and gone at its rim.
    EXPECT_TRUE(PixelIs(frame, 300, 200, {255, 255, 0}, 8));
    EXPECT_TRUE(PixelIs(frame, 300 + 49, 200 + 49, {32, 32, 64}));
    // The ring is bright on its circle (0.85 of its half size) and empty inside.
    EXPECT_TRUE(PixelIs(frame, 900 + 85, 400, {32, 255, 255}, 12));
    EXPECT_TRUE(PixelIs(frame, 900, 400, {32, 32, 64}));
    // The kit's 2D drawing still works after the particles changed the state.
    RunFrame([] {
        Backend_DrawParticles(nullptr, 0, 0, GetViewMatrix(), GetProjectionMatrix());
        DrawFilledBox(10, 10, 20, 20, PackColor(255, 255, 255));
    }, "screen_after_particles.png", &frame);
    EXPECT_TRUE(PixelIs(frame, 15, 15, {255, 255, 255}, 0));
}

}  // namespace
