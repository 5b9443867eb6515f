using System.Runtime.CompilerServices;

// The engine API's managed tests reach its internal members (the stack-trace utility's entry
// points that the engine calls by name).
[assembly: InternalsVisibleTo("Engine.Tests")]

// The rendering tests make GUI skins and styles in code.
[assembly: InternalsVisibleTo("Rendering.Tests")]
