// particle_system.h - playing effects: instances, particles and their quads.
//
// Backend-free: it advances whole frames and builds world-space quads for a
// camera; drawing them is the kit backend's job. Particle positions are kept
// relative to their instance, so moving an instance moves everything it made.
// Instances and particles beyond the limits are dropped, never made.
#pragma once

#include <vector>
#include "effect_file.h"
#include "kit_particles.h"   // KitParticleVertex

struct EffectCamera {
    Matrix4 view;          // row-vector form; its columns 0-2 are the camera's right, up and forward
    Matrix4 projection;
    KitVector position;
};

struct EffectInstanceInfo {
    int handle;            // EffectInstanceHandle
    int effect;            // the EffectHandle it plays
    KitVector position;
    int age;               // frames advanced since it started
    int particles;         // particles it has alive
};

class ParticleSystem {
public:
    // Forgets every instance and particle; the limits bound what can live at once.
    void Reset(int instanceLimit, int particleLimit, unsigned int seed);

    // Starts an effect at the origin and makes its first frame's particles; the
    // instance handle, or -1 when the instance limit is reached. The desc must
    // outlive the instance.
    int Play(const EffectDesc* desc, int effectHandle);
    int SetPosition(int instance, KitVector position);   // 0, or -1 for an unknown instance
    bool IsPlaying(int instance) const;

    // The camera whose axes turn camera-space emitters from their next spawn on.
    void SetCamera(const EffectCamera& camera);

    // One frame: particles age and move, instances age and emit; an instance
    // ends once it has played its effect's length.
    void Update();

    // The quads of every live particle seen by the camera: the alpha-blended
    // ones first, back to front, then the additive ones. Returns the number of
    // alpha-blended vertices at the front of out.
    int BuildQuads(const EffectCamera& camera, std::vector<KitParticleVertex>& out);

    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    int InstanceCount() const { return static_cast<int>(active_.size()); }
    std::vector<EffectInstanceInfo> Instances() const;

private:
    struct Instance {
        const EffectDesc* desc = nullptr;   // null: a free slot
        int effect = -1;
        int generation = 0;
        int age = 0;
        int particles = 0;
        KitVector position{0, 0, 0};
        float carry[EFFECT_MAX_EMITTERS] = {};   // the rate's fraction of a particle left over
    };
    struct Particle {
        KitVector position;   // relative to the instance
        KitVector velocity;
        float rotation, spin, sizeScale;
        int age, life;
        int instance;         // slot
        const EmitterDesc* emitter;
    };

    Instance* Find(int handle);
    const Instance* Find(int handle) const;
    void Emit(int slot, int age);
    void Spawn(int slot, const EmitterDesc& e);
    float Random();   // uniform in [0, 1)
    float Random(float lo, float hi) { return lo + (hi - lo) * Random(); }

    std::vector<Instance> instances_;
    std::vector<int> free_;     // free slots, the next one last
    std::vector<int> active_;   // slots in the order they started
    std::vector<Particle> particles_;
    int particleLimit_ = 0;
    unsigned int random_ = 1;
    Matrix4 cameraAxes_{};      // rows: the camera's right, up and forward
    std::vector<std::pair<float, int>> alphaOrder_;   // scratch for BuildQuads
};
