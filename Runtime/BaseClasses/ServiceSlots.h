#pragma once

// Process-wide slots through which optional or late subsystems are reached without linking
// their owners together. Plain values, written on the main thread during start-up, level loads
// and manager creation or destruction, before their readers run.

class INavMeshManager;
struct Vector3f;

// Answers the height of the ground below a position.
class IHeightQueryProvider
{
public:
    virtual bool GetHeight(const Vector3f& position, float& outHeight) = 0;
protected:
    virtual ~IHeightQueryProvider() {}
};

enum ColorSpace
{
    kUninitializedColorSpace = -1,
    kGammaColorSpace = 0,
    kLinearColorSpace = 1
};

// The navigation manager stores itself here when created and clears the slot when destroyed.
INavMeshManager* GetNavMeshManager();
void SetNavMeshManager(INavMeshManager* manager);

// Nothing in the player provides heights: always null.
IHeightQueryProvider* GetHeightQueryProvider();

// -1 until graphics start-up (or the player settings) decide; 0 gamma, 1 linear.
int GetActiveColorSpace();
void SetActiveColorSpace(int colorSpace);
