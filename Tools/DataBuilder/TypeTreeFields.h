#pragma once
// Setting an object's stored fields by name from JSON values, the same way for every class.
//
// The object's own transfer body is the only description used: its type tree names and sizes
// every stored field, and its binary write gives the current values. The fields are set by
// rewriting that binary data node by node with the tree as the map (a field named in the JSON
// takes the JSON value, every other field keeps its bytes) and reading the result back into the
// object with its binary read. No class needs code of its own here; a class that stores a field
// gets it set by name.
//
// The alternative, writing through the tree's field addresses, lost: the tree gives an address
// but not the C++ type behind a "string" or an array node, so only plain scalars could be set.
//
// JSON forms by node:
//   bool                      true / false
//   integers (SInt8..UInt64)  an integer within the type's range
//   float, double             any number
//   string                    a string
//   array nodes ("vector", "map", "TypelessData", ...)
//                             an array; it replaces the whole content, each element in the
//                             element's form (elements start from zeros, so a structure element
//                             may name only some fields)
//   PPtr<...>                 null, or a reference {"ref": "<path>"} or
//                             {"ref": "<path>", "component": "<class>"}, which the caller's
//                             ObjectReferences resolves; the object must be of the PPtr's class
//   structures                an object of field names, or an array giving every field in
//                             order when all of them are scalars ([x, y, z] for a Vector3f)
// A name the tree does not hold, a value of the wrong kind, a number out of range or a reference
// to no object is reported at its JSON path and leaves the object as it was.
//
// Main thread (objects are read and written through the object registry). The type tree of a
// class without per-instance trees is built once and kept.

#include <nlohmann/json.hpp>

#include <string>

#include "Runtime/Serialize/TransferFlags.h"
#include "Tools/DataBuilder/BuildErrors.h"

class Object;
class TypeTree;

class ObjectReferences
{
public:
    virtual ~ObjectReferences() = default;
    // The object a reference value names, or null after reporting why at `where`.
    virtual Object* Resolve(const nlohmann::json& reference, const JsonPath& where, BuildErrors& errors) const = 0;
};

// Sets every field of `fields` (a JSON object) on the object. True when all were set; false
// (with the problems in `errors`) leaves the object untouched. `references` may be null: a
// reference value is then reported as not resolvable here.
bool SetFieldsFromJson(Object& object, const nlohmann::json& fields, const JsonPath& where,
    const ObjectReferences* references, BuildErrors& errors);

// True when the object's type tree has a top-level field of this name.
bool HasStoredField(Object& object, const char* name);

// The object's type tree (kept per class where the class allows); null when the class declares
// no stored fields at all.
const TypeTree* StoredTypeTree(Object& object);

// The object's stored fields as JSON, in the forms SetFieldsFromJson takes, except that a
// reference reads as {"instanceID": <id>} and none as null. False when the stored data does not
// follow the type tree.
bool ReadStoredFields(Object& object, nlohmann::json& fields);

// Gives `target` (another object of the same class) every stored field of `source`, as a copy of
// the stored data, then wakes it as SetFieldsFromJson does.
void CopyStoredFields(Object& source, Object& target);

// A hash of a stored layout: every node's name, type, meta flags and place in the tree, so two
// trees hash alike only when they store the same fields the same way.
UInt32 StoredLayoutHash(const TypeTree& tree);
