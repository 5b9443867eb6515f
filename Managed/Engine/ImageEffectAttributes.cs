using System;

namespace OrvelEngine
{
    // Marks a script's OnRenderImage that runs right after the opaque geometry, before the
    // transparent geometry is drawn (the others run at the end of the camera's render).
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectOpaque : Attribute {}

    // Marks a script's OnRenderImage after which the image is in low dynamic range: it receives a
    // high-dynamic-range source and writes an ordinary destination, and later filters work in LDR.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute {}
}
