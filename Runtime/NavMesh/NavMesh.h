#pragma once
// What navigation reads of the scene's NavMesh asset: its navigation-mesh data and its height-mesh
// record. The asset class is its owner's (it builds the mesh from the tiles it carries); while it
// is not part of the program, a scene's mesh reference resolves to nothing navigation can read and
// the scene loads without a navigation mesh.

#include "Runtime/Utilities/EntryPoint.h"

class NavMeshData;
class Object;
struct NavHeightMeshRecord;

ORVEL_ENTRY_POINT(NavMesh, NavMeshData*, NavMeshGetNavMeshData, (Object& navMesh));
ORVEL_ENTRY_POINT(NavMesh, const NavHeightMeshRecord*, NavMeshGetHeightMeshRecord, (Object& navMesh));
