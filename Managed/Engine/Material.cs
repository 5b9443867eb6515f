using System.Runtime.CompilerServices;

namespace OrvelEngine
{
    // A shader with its property values.
    //
    // Properties are named as the shaders declare them; a null name names no property, so
    // setting it changes nothing and reading it gives black or null. color, mainTexture and
    // mainTextureOffset are the main colour and texture every built-in shader declares.
    public class Material : Object
    {
        private const string kMainColor = "_Color";
        private const string kMainTexture = "_MainTex";

        // A new material with the source's name, shader and saved property values.
        public Material(Material source)
        {
            Internal_CreateWithMaterial(this, source);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void Internal_CreateWithMaterial(Material mono, Material source);

        public Color color
        {
            get { return GetColor(kMainColor); }
            set { SetColor(kMainColor, value); }
        }

        public Texture mainTexture
        {
            get { return GetTexture(kMainTexture); }
            set { SetTexture(kMainTexture, value); }
        }

        public Vector2 mainTextureOffset
        {
            set { SetTextureOffset(kMainTexture, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetColor(Material self, string propertyName, ref Color color);

        public void SetColor(string propertyName, Color color)
        {
            INTERNAL_CALL_SetColor(this, propertyName, ref color);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_GetColor(Material self, string propertyName, out Color color);

        public Color GetColor(string propertyName)
        {
            Color value;
            INTERNAL_CALL_GetColor(this, propertyName, out value);
            return value;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTexture(string propertyName, Texture texture);

        // Null when the material saves no texture of that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture GetTexture(string propertyName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_SetTextureOffset(Material self, string propertyName, ref Vector2 offset);

        public void SetTextureOffset(string propertyName, Vector2 offset)
        {
            INTERNAL_CALL_SetTextureOffset(this, propertyName, ref offset);
        }
    }
}
