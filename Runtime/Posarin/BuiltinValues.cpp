/*
 * Pairs a fixed list of value names with their hashed IDs and answers lookups by position. Other
 * names go through the same hash, so equal names give equal IDs wherever they come from.
 */
#include "Runtime/Posarin/BuiltinValues.h"

#include "Runtime/Animation/CRC32.h"

namespace posarin
{

namespace
{
// Positions are part of the interface: the header's enum counts on StateTime at 53, PositionX at
// 92 and ScaleZ at 101. A name inserted before one of these shifts it, and a list shorter than
// kBuiltinValueCount leaves null pointers that the constructor would hash.
const char* const kBuiltinNames[kBuiltinValueCount] = {
    "T", "Q", "S", "A", "B", "C", "D", "E", "X", "Y", "Z", "W",
    "Result", "Min", "Max", "Value", "MinMin", "MinMax", "MaxMin", "MaxMax", "In", "Out",
    "RangeA", "RangeB", "RangeC", "RangeD", "RangeE", "WeightA", "WeightB", "WeightC", "WeightD", "WeightE",
    "OutA", "OutB", "OutC", "OutD", "OutE",
    "Num", "Den", "Rem", "DampTime", "DeltaTime", "PreviousValue", "GravityWeight", "SrcRefX", "DstRefX",
    "SrcPivotX", "DstPivotX", "RefWeight", "PivotWeight", "XI", "XO",
    "Condition", "StateTime", "StateSpeed", "StateExitTime", "DoTransition", "NextStateStartTime",
    "TransitionDuration", "TransitionOffset", "TransitionStartTime", "StateMachineWeight", "TransitionTime",
    "BlendWeight", "StateWeight", "StabilizeFeet",
    "RootX", "LeftFoot.WeightT", "LeftFoot.WeightR", "RightFoot.WeightT", "RightFoot.WeightR", "ComputeSource",
    "LookAt",
    "LeftFootX", "RightFootX", "LeftFootSpeedT", "LeftFootSpeedQ", "RightFootSpeedT", "RightFootSpeedQ",
    "LeftFootStableT", "LeftFootStableQ", "RightFootStableT", "RightFootStableQ", "RootSpeedT", "RootSpeedQ",
    "RootStableT", "RootStableQ", "LeftFootProjX", "RightFootProjX", "PlantFeet", "LeftFootSafeX",
    "RightFootSafeX",
    "PositionX", "PositionY", "PositionZ", "QuaternionX", "QuaternionY", "QuaternionZ", "QuaternionW",
    "ScaleX", "ScaleY", "ScaleZ",
};

struct BuiltinTable
{
    BuiltinValue entries[kBuiltinValueCount];
    BuiltinTable()
    {
        for (UInt32 i = 0; i < kBuiltinValueCount; ++i)
            entries[i] = BuiltinValue{0, nullptr};
        for (UInt32 i = 0; i < kBuiltinValueCount; ++i)
            entries[i] = BuiltinValue{ComputeValueID(kBuiltinNames[i]), kBuiltinNames[i]};
    }
};
}

UInt32 ComputeValueID(const char* name)
{
    return ComputeCRC32(name);
}

const BuiltinValue* GetBuiltinValueTable()
{
    static const BuiltinTable table;
    return table.entries;
}

UInt32 GetBuiltinValueID(UInt32 index)
{
    // The range test comes first, so an index of 102 or more gives 0 without touching the table.
    return index < kBuiltinValueCount ? GetBuiltinValueTable()[index].m_ID : 0;
}

} // namespace posarin
