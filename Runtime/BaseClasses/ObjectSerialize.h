#pragma once

// Defines the four transfer operations of a class from its one templated body. Include it in
// the class's source file, after the body's definition:
//
//     template<class TransferFunction>
//     void GameObject::Transfer(TransferFunction& transfer) { ... }
//     IMPLEMENT_OBJECT_SERIALIZE(GameObject)
//
// The type-tree operation wraps the body in the root node "Base" whose type is the class name.

#include "Runtime/Serialize/TransferFunctions/TransferFunctions.h"

#define IMPLEMENT_OBJECT_SERIALIZE(Name)                                                       \
    void Name::TransferWrite(BinaryWriteTransfer& transfer) { Transfer(transfer); }            \
    void Name::TransferRead(BinaryReadTransfer& transfer) { Transfer(transfer); }              \
    void Name::TransferRemap(PPtrRemapTransfer& transfer) { Transfer(transfer); }              \
    void Name::TransferTypeTree(TypeTreeTransfer& transfer)                                    \
    {                                                                                          \
        transfer.BeginTransfer("Base", Name::GetClassStringStatic(), reinterpret_cast<char*>(this), 0); \
        Transfer(transfer);                                                                    \
        transfer.EndTransfer();                                                                \
    }
