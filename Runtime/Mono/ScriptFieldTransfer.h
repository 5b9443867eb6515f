#pragma once

// The serialized fields of script components: the values of a managed script instance's
// serializable fields, stored by position only and laid out by the current managed class.
//
// One walk visits a class level by level (the most basic class first, then each derived class)
// and each level's fields in declaration order. Its filter keeps public fields, and non-public
// ones that carry SerializeField or whose level's own class carries SerializePrivateVariables;
// it drops static, readonly and not-serialized fields. The same walk runs in the four transfer
// kinds, so the stream, the remap and the type tree always visit the same fields:
//
//   bool, byte, enum over byte   one byte, then 4-byte alignment
//   int, enum over int, float    four bytes;  double  eight bytes, no extra alignment
//   string                       SInt32 byte count, UTF-8 bytes, alignment (null written empty)
//   engine value types           their own stored records (Matrix4x4 row by row)
//   engine object references     file and path IDs ("PPtr<$Class>")
//   RectOffset                   four SInt32 left, right, top, bottom
//   GUIStyle                     the native style's stored record (GUIStyle.h); Apply after reads
//   AnimationCurve, Gradient     the native curve's and gradient's own stored records
//   nested serializable classes  their fields inline, to eight levels below the script
//   arrays and List<T>           SInt32 count, then the elements
//
// An array read while a resource-image block is pending takes the block's size and offset in
// place of its count: byte arrays take their bytes from an in-memory image (a streamed image
// leaves them empty, its place kept by the reader), other element kinds read empty, and arrays
// of nested classes keep what they held.
//
// Reads store values straight into the managed object's storage; references, strings, nested
// objects and arrays go through the runtime's field setters. Reads on a loading thread attach
// the thread for the walk; references then resolve through the thread-safe wrapper lookup.

class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;
class TypeTreeTransfer;
struct _MonoObject;
struct _MonoClass;

void WriteScriptFields(BinaryWriteTransfer& transfer, _MonoObject* instance, _MonoClass* klass);
void ReadScriptFields(BinaryReadTransfer& transfer, _MonoObject* instance, _MonoClass* klass);
void RemapScriptFieldReferences(PPtrRemapTransfer& transfer, _MonoObject* instance, _MonoClass* klass);
// The instance may be null: nested objects met are then made without constructors, for the walk only.
void BuildScriptFieldsTypeTree(TypeTreeTransfer& transfer, _MonoObject* instance, _MonoClass* klass);

// True when the class itself (not a base) carries SerializePrivateVariables or a derived attribute.
bool ClassHasSerializePrivateVariables(_MonoClass* klass);
// The walks keep the attribute answers of each class and field they met (whether a class
// serializes its private fields, whether a field is marked to be serialized); a reload of the
// assemblies makes them stale, and the script host forgets them before it loads new images.
void ForgetScriptFieldAttributeAnswers();

// "PPtr<$" + the class name without namespace + ">" in a buffer of bufferSize bytes; a name too
// long for the buffer is cut so that the text still ends with ">".
void MakeScriptPPtrTypeName(char* buffer, int bufferSize, _MonoClass* klass);
