#pragma once

// The managed collision of a contact record as its receiving side (the record's flip) sees it;
// the scripting host calls it (through its installed services) for a script method that takes a
// Collision.

struct ContactRecord;
struct _MonoObject;

_MonoObject* ConvertCollisionToManaged(const ContactRecord& record);
