// particle_system.cpp - the simulation and quad building of playing effects.
#include "particle_system.h"
#include "kit_math.h"   // vectors and the emitter frames

#include <algorithm>
#include <cmath>
#include <climits>

namespace {

constexpr float kTwoPi = 6.2831853f;

// Interpolates linearly between the size keys around t, which must be non-empty and sorted by t,
// and holds the first or last size outside them. With keys (0, 1) and (1, 3), t = 0.25 gives 1 + 2
// * 0.25 = 1.5. With sorted keys, t is strictly above keys[i - 1].t when the loop reaches i, so a
// repeated key time never divides by zero.
float SizeAt(const std::vector<SizeKey>& keys, float t) {
    if (t <= keys[0].t) return keys[0].size;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            float f = (t - keys[i - 1].t) / (keys[i].t - keys[i - 1].t);
            return keys[i - 1].size + (keys[i].size - keys[i - 1].size) * f;
        }
    }
    return keys.back().size;
}

// Interpolates the same way as SizeAt, each channel on its own. The returned key's t is the
// queried t, not a key's.
ColorKey ColorAt(const std::vector<ColorKey>& keys, float t) {
    if (t <= keys[0].t) return keys[0];
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].t) {
            const ColorKey& a = keys[i - 1];
            const ColorKey& b = keys[i];
            float f = (t - a.t) / (b.t - a.t);
            return {t, a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
        }
    }
    return keys.back();
}

// Rounds to the nearest byte after clamping: 127.6 gives 128, -5 gives 0, and 300 gives 255.
unsigned char Byte(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

}  // namespace

// ---- Instances -------------------------------------------------------------------

void ParticleSystem::Reset(int instanceLimit, int particleLimit, unsigned int seed) {
    // Every list takes its whole room here, so playing and advancing never
    // take memory (nor fail for it half way through).
    const size_t instances = static_cast<size_t>(std::max(instanceLimit, 0));
    instances_.assign(instances, Instance{});
    free_.clear();
    free_.reserve(instances);
    // Pushes the slots in descending order, so free_.back() is slot 0 and the first Play takes it.
    // A negative limit pushes nothing.
    for (int i = instanceLimit - 1; i >= 0; --i) free_.push_back(i);
    active_.clear();
    active_.reserve(instances);
    particles_.clear();
    particleLimit_ = std::max(particleLimit, 0);
    particles_.reserve(static_cast<size_t>(particleLimit_));
    alphaOrder_.clear();
    alphaOrder_.reserve(static_cast<size_t>(particleLimit_));
    // Swaps a zero seed for 1, because a zero xorshift state would stay zero for ever.
    random_ = seed ? seed : 1;
    cameraAxes_ = IdentityMatrix();
}

void ParticleSystem::SetCamera(const EffectCamera& camera) {
    const Matrix4& v = camera.view;
    // Makes the rows of cameraAxes_ the view's columns 0-2 and leaves the translation at identity,
    // so only directions turn.
    cameraAxes_ = IdentityMatrix();
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < 3; ++k) cameraAxes_.m[axis][k] = v.m[k][axis];
}

// A handle is slot + limit * generation: a slot's next user gets a new handle,
// so a game that keeps an ended instance's handle never sees another effect.
ParticleSystem::Instance* ParticleSystem::Find(int handle) {
    return const_cast<Instance*>(static_cast<const ParticleSystem*>(this)->Find(handle));
}

// Decodes slot = handle % limit and generation = handle / limit. With limit 8, slot 3 and
// generation 2, the handle is 19, and 19 % 8 = 3, 19 / 8 = 2. A free slot has no desc and is
// rejected.
const ParticleSystem::Instance* ParticleSystem::Find(int handle) const {
    int limit = static_cast<int>(instances_.size());
    if (handle < 0 || limit == 0) return nullptr;
    const Instance& inst = instances_[handle % limit];
    if (!inst.desc || inst.generation != handle / limit) return nullptr;
    return &inst;
}

int ParticleSystem::Play(const EffectDesc* desc, int effectHandle) {
    if (!desc || free_.empty()) return -1;
    int slot = free_.back();
    free_.pop_back();
    Instance& inst = instances_[slot];
    int limit = static_cast<int>(instances_.size());
    int generation = inst.generation + 1;
    // Wraps the generation to 0 before slot + limit * generation could pass INT_MAX, so the handle
    // stays a valid int.
    if (generation > (INT_MAX - slot) / limit) generation = 0;
    // Clears the age, particle count and rate carries the slot's previous user left behind.
    inst = Instance{};
    inst.desc = desc;
    inst.effect = effectHandle;
    inst.generation = generation;
    active_.push_back(slot);
    // Makes age 0's burst and first rate share at once, so the effect has particles before the
    // next Update.
    Emit(slot, 0);
    return slot + limit * generation;
}

int ParticleSystem::SetPosition(int instance, KitVector position) {
    Instance* inst = Find(instance);
    if (!inst) return -1;
    inst->position = position;
    return 0;
}

bool ParticleSystem::IsPlaying(int instance) const { return Find(instance) != nullptr; }

// Walks active_, which Update compacts without reordering, so the list runs oldest first.
std::vector<EffectInstanceInfo> ParticleSystem::Instances() const {
    std::vector<EffectInstanceInfo> out;
    int limit = static_cast<int>(instances_.size());
    for (int slot : active_) {
        const Instance& inst = instances_[slot];
        out.push_back({slot + limit * inst.generation, inst.effect, inst.position, inst.age, inst.particles});
    }
    return out;
}

// ---- Simulation ------------------------------------------------------------------

float ParticleSystem::Random() {
    // xorshift32: the effects keep their own sequence so that playing one never
    // shifts the game's random numbers.
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    // Keeps the top 24 bits and scales them by 2^-24, so every result is exactly representable and
    // below 1. The largest is 16777215 / 16777216.
    return static_cast<float>(random_ >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::Emit(int slot, int age) {
    Instance& inst = instances_[slot];
    const std::vector<EmitterDesc>& emitters = inst.desc->emitters;
    for (size_t i = 0; i < emitters.size(); ++i) {
        const EmitterDesc& e = emitters[i];
        // The emitter's own frame count, starting at its delay.
        int local = age - e.delay;
        if (local < 0) continue;
        int count = local == 0 ? e.burst : 0;
        if (local < e.duration) {
            // The fraction carries between frames. A rate of 0.4 gives carries of 0.4, 0.8 and 1.2
            // (one particle, 0.2 kept), then 0.6 and 1.0 (one more). The carry array is indexed by
            // emitter, so the rule is that an effect has no more than EFFECT_MAX_EMITTERS
            // emitters.
            inst.carry[i] += e.rate;
            int whole = static_cast<int>(inst.carry[i]);
            inst.carry[i] -= static_cast<float>(whole);
            count += whole;
        }
        for (int n = 0; n < count; ++n) {
            // At the particle limit, the rest of this frame's particles for every remaining
            // emitter are dropped. Their carry is already spent, so they are not made later
            // either.
            if (static_cast<int>(particles_.size()) >= particleLimit_) return;
            Spawn(slot, e);
        }
    }
}

void ParticleSystem::Spawn(int slot, const EmitterDesc& e) {
    KitVector position{0, 0, 0}, outward{0, 0, 0}, around{0, 0, 0};
    switch (e.shape) {
    case EmitterShape::Ring:
    case EmitterShape::Arc: {
        // Picks an angle in the XZ plane: a Ring uses the whole circle, an Arc uses arcFrom to
        // arcTo. around is outward turned a quarter turn about Y.
        float a = e.shape == EmitterShape::Ring ? Random(0, kTwoPi) : Random(e.arcFrom, e.arcTo);
        outward = {std::cos(a), 0, std::sin(a)};
        around = {-outward.z, 0, outward.x};
        position = VectorScale(outward, e.radius);
        break;
    }
    case EmitterShape::Point:
    case EmitterShape::Sphere: {
        KitVector p;
        // Rejection sampling in the cube gives a uniform point in the unit ball. outward falls
        // back to up for a zero point, and around is horizontal, or zero when outward is vertical.
        // A Point stays at the origin.
        do p = {Random(-1, 1), Random(-1, 1), Random(-1, 1)};
        while (p.x * p.x + p.y * p.y + p.z * p.z > 1.0f);
        outward = VectorNormalizeOr(p, {0, 1, 0});
        around = VectorNormalizeOr({outward.z, 0, -outward.x}, {0, 0, 0});
        if (e.shape == EmitterShape::Sphere) position = VectorScale(p, e.radius);
        break;
    }
    }
    // Radial and tangent speeds go along outward and around, on top of the emitter's base
    // velocity, all in the emitter's local space.
    KitVector velocity = VectorAdd(e.velocity, VectorAdd(VectorScale(outward, e.radial), VectorScale(around, e.tangent)));
    Particle p{};
    // The frame turns position and velocity, and the offset is added afterwards, unturned.
    position = VectorAdd(VectorTransformDirection(position, e.frame), e.offset);
    velocity = VectorTransformDirection(velocity, e.frame);
    // Uses the axes of the last SetCamera. Later camera moves do not turn particles already made.
    if (e.cameraSpace) {
        position = VectorTransformDirection(position, cameraAxes_);
        velocity = VectorTransformDirection(velocity, cameraAxes_);
    }
    p.position = position;
    p.velocity = velocity;
    // The spread is added after the frame, so it is a uniform jitter in a ball of radius spread in
    // the final space.
    if (e.spread > 0) {
        KitVector r;
        do r = {Random(-1, 1), Random(-1, 1), Random(-1, 1)};
        while (r.x * r.x + r.y * r.y + r.z * r.z > 1.0f);
        p.velocity = VectorAdd(p.velocity, VectorScale(r, e.spread));
    }
    p.rotation = Random(0, kTwoPi);
    p.spin = Random(e.spinMin, e.spinMax);
    p.sizeScale = 1.0f + e.sizeJitter * Random(-1, 1);
    p.age = 0;
    // The life is a whole number from lifeMin to lifeMax. With 10 and 14, Random() * 5 picks 10 to
    // 14, and the min guards a product that rounds up to 5.
    p.life = e.lifeMin + static_cast<int>(Random() * static_cast<float>(e.lifeMax - e.lifeMin + 1));
    p.life = std::min(p.life, e.lifeMax);
    p.instance = slot;
    p.emitter = &e;
    particles_.push_back(p);
    ++instances_[slot].particles;
}

void ParticleSystem::Update() {
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        // Ages before testing, so a particle is drawn at ages 0 to life - 1. With life 1, it is
        // drawn once and removed at the first Update.
        if (++p.age >= p.life) {
            --instances_[p.instance].particles;
            // Swap-removes the particle, so the particle moved into index i is processed without
            // advancing i. Particle order is not kept.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        const EmitterDesc& e = *p.emitter;
        // Gravity is added, then drag scales the whole velocity, then the new velocity moves the
        // particle. Velocity (1, 0, 0) with drag 0.1 becomes 0.9.
        p.velocity = VectorScale(VectorAdd(p.velocity, e.gravity), 1.0f - e.drag);
        p.position = VectorAdd(p.position, p.velocity);
        p.rotation += p.spin;
        if (e.orbit != 0.0f) {
            // Turns the position about the emitter's offset, and the velocity with it, by
            // orbitStep each frame.
            p.position = VectorAdd(e.offset, VectorTransformDirection(VectorSub(p.position, e.offset), e.orbitStep));
            p.velocity = VectorTransformDirection(p.velocity, e.orbitStep);
        }
        ++i;
    }

    // Compacts active_ in place, keeping the start order. Particles move before instances emit, so
    // new particles start unmoved.
    size_t kept = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        int slot = active_[i];
        Instance& inst = instances_[slot];
        if (++inst.age >= inst.desc->length) {
            // Every particle has died by the length, so nothing is left behind.
            inst.desc = nullptr;
            free_.push_back(slot);
            continue;
        }
        Emit(slot, inst.age);
        active_[kept++] = slot;
    }
    active_.resize(kept);
}

// ---- Quads -----------------------------------------------------------------------

int ParticleSystem::BuildQuads(const EffectCamera& camera, std::vector<KitParticleVertex>& out) {
    const Matrix4& v = camera.view;
    // Reads the view's columns 0-2 as the camera's right, up and forward.
    const KitVector right{v.m[0][0], v.m[1][0], v.m[2][0]};
    const KitVector up{v.m[0][1], v.m[1][1], v.m[2][1]};
    const KitVector forward{v.m[0][2], v.m[1][2], v.m[2][2]};

    alphaOrder_.clear();
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        if (p.emitter->blend != KIT_PARTICLE_BLEND_ALPHA) continue;
        KitVector centre = VectorAdd(instances_[p.instance].position, p.position);
        // Depth is the distance along forward. The sort puts the largest first, so far particles
        // draw before near ones. Equal depths have no fixed order.
        float depth = VectorDot(VectorSub(centre, camera.position), forward);
        alphaOrder_.push_back({depth, static_cast<int>(i)});
    }
    std::sort(alphaOrder_.begin(), alphaOrder_.end(),
              [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first > b.first; });

    // Four vertices per particle. The quads cover every particle with no view culling, so
    // out.size() is always 4 * ParticleCount().
    out.resize(particles_.size() * 4);
    KitParticleVertex* w = out.data();
    auto emit = [&](const Particle& p) {
        const EmitterDesc& e = *p.emitter;
        KitVector centre = VectorAdd(instances_[p.instance].position, p.position);
        // Maps ages 0 to life - 1 onto 0 to 1: life 5 gives 0, 0.25, 0.5, 0.75 and 1. A life of 1
        // stays at 0.
        float t = p.life > 1 ? static_cast<float>(p.age) / static_cast<float>(p.life - 1) : 0.0f;
        // The size keys give the full width, so the half extent is half of it, scaled by the
        // particle's jitter.
        float half = 0.5f * SizeAt(e.sizes, t) * p.sizeScale;
        ColorKey c = ColorAt(e.colors, t);

        // Half extents along u and along v; an alignment the file format does
        // not know draws nothing rather than garbage.
        KitVector a{0, 0, 0}, b{0, 0, 0};
        switch (e.align) {
        case ParticleAlign::Camera: {
            float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            a = VectorScale(VectorAdd(VectorScale(right, cs), VectorScale(up, sn)), half);
            b = VectorScale(VectorAdd(VectorScale(right, -sn), VectorScale(up, cs)), half);
            break;
        }
        case ParticleAlign::Velocity: {
            // The long side follows the velocity and is stretched. The short side is perpendicular
            // to the velocity and to the line to the camera, falling back to up and right when
            // either is degenerate.
            KitVector along = VectorNormalizeOr(p.velocity, up);
            KitVector toCamera = VectorSub(camera.position, centre);
            KitVector side = VectorNormalizeOr(VectorCross(along, toCamera), right);
            a = VectorScale(along, half * e.stretch);
            b = VectorScale(side, half);
            break;
        }
        case ParticleAlign::Ground: {
            float cs = std::cos(p.rotation), sn = std::sin(p.rotation);
            // Lies flat in the XZ plane, turned by the particle's rotation.
            a = {cs * half, 0, sn * half};
            b = {-sn * half, 0, cs * half};
            break;
        }
        }
        const unsigned char r = Byte(c.r), g = Byte(c.g), bl = Byte(c.b), al = Byte(c.a);
        const unsigned char sprite = static_cast<unsigned char>(e.sprite);
        auto corner = [&](float su, float sv, float u, float vv) {
            *w++ = {centre.x + a.x * su + b.x * sv, centre.y + a.y * su + b.y * sv, centre.z + a.z * su + b.z * sv,
                    u, vv, r, g, bl, al, sprite, {0, 0, 0}};
        };
        // The corners go round the quad in order, with u and v running from 0 to 1 across a and b.
        corner(-1, -1, 0, 0);
        corner(1, -1, 1, 0);
        corner(1, 1, 1, 1);
        corner(-1, 1, 0, 1);
    };
    for (const auto& entry : alphaOrder_) emit(particles_[entry.second]);
    for (const Particle& p : particles_)
        if (p.emitter->blend != KIT_PARTICLE_BLEND_ALPHA) emit(p);
    // The additive vertices start at this index in out.
    return static_cast<int>(alphaOrder_.size() * 4);
}
