#pragma once
// AudioListener (class 81): the ear of the scene. Each update it gives the kit its game object's
// position, velocity (always from the position change, also with a rigid body) and orientation as
// listener 0, and it hangs the script filters of its game object on "FX_IgnoreVol", the parent of
// every effect-receiving source. With several listeners each reports in list order, so the one
// added last is heard. Main thread only.

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Math/Vector3.h"

class AudioListener : public AudioBehaviour
{
    DECLARE_OBJECT_CLASS(AudioListener, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AudioListener(MemLabelId label);
    ~AudioListener() override;

    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    void DoUpdate();
    void ApplyFilters();

    const Vector3f& GetLastPosition() const { return m_LastPosition; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    AudioListNode<AudioListener>& GetNode() { return m_Node; }

    static Object* CreateInstance(MemLabelId label, ObjectCreationMode mode);
    static void RegisterClassRecord();
    static void InitializeClass();

private:
    Vector3f m_LastPosition;
    SInt32 m_VelocityUpdateMode;
    AudioListNode<AudioListener> m_Node;
};
