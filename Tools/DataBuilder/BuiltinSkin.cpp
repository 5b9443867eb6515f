/*
 * Generates the built-in GUI skin from two tables, one of images and one of styles. The work comes
 * in two steps: BuiltinSkinImageFields gives the pixels of one image by resource name while the
 * file's objects are being made, and FillBuiltinSkinResources later binds the skin to its script
 * and sets its styles. Styles name their images by resource name, and SkinReferences turns those
 * names into the objects made in the first step, so the images must exist before the skin is
 * filled.
 */
#include "Tools/DataBuilder/BuiltinSkin.h"

#include <string>
#include <vector>

#include "Runtime/Mono/MonoManagerEntryPoints.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Tools/DataBuilder/ScriptComponents.h"
#include "Tools/DataBuilder/TexturePixels.h"
#include "Tools/DataBuilder/TypeTreeFields.h"

namespace
{
    // The images in the table's order: name without the folder, width, height.
    struct SkinImage
    {
        const char* name;
        int width;
        int height;
    };
    // An image's index here also picks its colour, so moving a row recolours images. The names
    // must match both the resource names and kStyles letter for letter, odd spellings such as
    // "slidert humb hover" included. Keep as many rows as kBuiltinSkinImageCount: a missing row
    // would compile and leave a null name for ImageIndex to read.
    const SkinImage kImages[kBuiltinSkinImageCount] = {
        { "box", 12, 12 }, { "button active", 12, 12 }, { "button hover", 12, 12 }, { "button on hover", 12, 12 },
        { "button on", 12, 12 }, { "button", 12, 12 }, { "horizontal scrollbar thumb", 12, 12 },
        { "horizontal scrollbar", 12, 12 }, { "horizontalslider", 12, 4 }, { "slider thumb active", 10, 12 },
        { "slider thumb", 10, 12 }, { "slidert humb hover", 10, 12 }, { "toggle active", 16, 16 },
        { "toggle hover", 16, 16 }, { "toggle on hover", 16, 16 }, { "toggle on", 16, 16 }, { "toggle on active", 16, 16 },
        { "toggle", 16, 16 }, { "vertical scrollbar thumb", 12, 12 }, { "vertical scrollbar", 12, 12 },
        { "verticalslider", 4, 12 }, { "window on", 24, 24 }, { "window", 24, 24 }, { "textfield", 12, 12 },
        { "textfield on", 12, 12 }, { "textfield hover", 12, 12 },
    };

    int ImageIndex(const char* name)
    {
        for (int i = 0; i < kBuiltinSkinImageCount; ++i)
            if (std::string(kImages[i].name) == name)
                return i;
        return -1;
    }

    // The images by their resource names.
    class SkinReferences : public ObjectReferences
    {
    public:
        // Keeps references to the two functions, not copies, so both must outlive this object. A
        // lambda passed straight in would become a temporary that is gone after the constructor.
        explicit SkinReferences(const std::function<Object*(int)>& objectAt, const std::function<const char*(int)>& nameOf)
            : m_ObjectAt(objectAt), m_NameOf(nameOf) {}

        // Goes through the local IDs of the images and compares each one's resource name with the
        // "ref" text. A malformed reference, an unknown name and an image whose object was not
        // made all end in the same reported problem and null.
        Object* Resolve(const nlohmann::json& reference, const JsonPath& where, BuildErrors& errors) const override
        {
            const nlohmann::json* name = reference.is_object() && reference.contains("ref") ? &reference["ref"] : nullptr;
            for (int i = 0; name != nullptr && name->is_string() && i < kBuiltinSkinImageCount; ++i)
            {
                const char* resourceName = m_NameOf(kBuiltinSkinFirstImageLocalID + i);
                if (resourceName != nullptr && *name == resourceName)
                    if (Object* object = m_ObjectAt(kBuiltinSkinFirstImageLocalID + i))
                        return object;
            }
            errors.Add(where, "reference to no object: " + reference.dump());
            return nullptr;
        }

    private:
        const std::function<Object*(int)>& m_ObjectAt;
        const std::function<const char*(int)>& m_NameOf;
    };

    nlohmann::json ImageFields(int index)
    {
        const SkinImage& image = kImages[index];
        unsigned char inside[4];
        BuiltinSkinImageColor(index, inside);
        Rgba32Pixels pixels(image.width, image.height);
        pixels.ForEachTexel(0, 0, image.width, image.height, [&](int x, int y, unsigned char* texel) {
            // The frame halves the colour but keeps alpha, so it stays opaque. Image 0 is (30, 40,
            // 50) inside and (15, 20, 25) on its frame.
            const bool frame = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
            for (int c = 0; c < 4; ++c)
                texel[c] = frame && c < 3 ? inside[c] / 2 : inside[c];
        });
        // Stored with the texture's default filter mode.
        return Rgba32TextureFields(image.width, image.height, pixels.Texels(), -1);
    }

    // One state: the image (none for "") and the text colour.
    nlohmann::json State(const char* image, float grey)
    {
        nlohmann::json background = nlohmann::json();
        // The double braces make an object with the key "ref"; a single pair would make an array
        // of two strings.
        if (*image != '\0')
            background = { { "ref", std::string("GameSkin/") + image + ".png" } };
        return { { "m_Background", background }, { "m_TextColor", { grey, grey, grey, 1.0f } } };
    }

    struct StyleLook
    {
        const char* field;      // the skin's field
        const char* name;       // the style's name (its slot)
        // StyleFields reads these by position, so the order is fixed.
        const char* images[6];  // normal, hover, active, on-normal, on-hover, on-active ("" for none)
        const char* focused;    // the focused state's image
        int border;
        int padding;
        int margin;
        int alignment;          // 0 upper left, 4 middle centre
        bool wordWrap;
        // 0 leaves the width free, and StyleFields then lets the style stretch sideways.
        float fixedWidth;
        float fixedHeight;
    };

    // Each border fits twice into its image: the toggle's 7 + 7 leaves 2 of 16 pixels, the
    // button's 6 + 6 uses all 12. The button has no image of its own for on-active and reuses
    // "button active". The vertical slider's thumb shares the horizontal one's images with the
    // fixed width and height swapped.
    const StyleLook kStyles[] = {
        { "m_box", "box", { "box", "", "", "", "", "" }, "", 6, 4, 4, 1, false, 0, 0 },
        { "m_button", "button", { "button", "button hover", "button active", "button on", "button on hover", "button active" },
            "", 6, 4, 4, 4, false, 0, 0 },
        { "m_toggle", "toggle", { "toggle", "toggle hover", "toggle active", "toggle on", "toggle on hover", "toggle on active" },
            "", 7, 3, 4, 0, false, 0, 0 },
        { "m_label", "label", { "", "", "", "", "", "" }, "", 0, 3, 4, 0, true, 0, 0 },
        { "m_textField", "textfield", { "textfield", "textfield hover", "", "", "", "" }, "textfield on", 3, 3, 4, 0, false, 0, 0 },
        { "m_textArea", "textarea", { "textfield", "textfield hover", "", "", "", "" }, "textfield on", 3, 3, 4, 0, true, 0, 0 },
        { "m_window", "window", { "window", "", "", "window on", "", "" }, "", 8, 8, 0, 1, false, 0, 0 },
        { "m_horizontalSlider", "horizontalslider", { "horizontalslider", "", "", "", "", "" }, "", 1, 0, 4, 0, false, 0, 4 },
        { "m_horizontalSliderThumb", "horizontalsliderthumb", { "slider thumb", "slidert humb hover", "slider thumb active", "", "", "" },
            "", 4, 0, 0, 0, false, 10, 12 },
        { "m_verticalSlider", "verticalslider", { "verticalslider", "", "", "", "", "" }, "", 1, 0, 4, 0, false, 4, 0 },
        { "m_verticalSliderThumb", "verticalsliderthumb", { "slider thumb", "slidert humb hover", "slider thumb active", "", "", "" },
            "", 4, 0, 0, 0, false, 12, 10 },
        { "m_horizontalScrollbar", "horizontalscrollbar", { "horizontal scrollbar", "", "", "", "", "" }, "", 4, 0, 4, 0, false, 0, 12 },
        { "m_horizontalScrollbarThumb", "horizontalscrollbarthumb", { "horizontal scrollbar thumb", "", "", "", "", "" },
            "", 4, 0, 0, 0, false, 0, 12 },
        { "m_horizontalScrollbarLeftButton", "horizontalscrollbarleftbutton", { "", "", "", "", "", "" }, "", 0, 0, 0, 0, false, 0, 0 },
        { "m_horizontalScrollbarRightButton", "horizontalscrollbarrightbutton", { "", "", "", "", "", "" }, "", 0, 0, 0, 0, false, 0, 0 },
        { "m_verticalScrollbar", "verticalscrollbar", { "vertical scrollbar", "", "", "", "", "" }, "", 4, 0, 4, 0, false, 12, 0 },
        { "m_verticalScrollbarThumb", "verticalscrollbarthumb", { "vertical scrollbar thumb", "", "", "", "", "" },
            "", 4, 0, 0, 0, false, 12, 0 },
        { "m_verticalScrollbarUpButton", "verticalscrollbarupbutton", { "", "", "", "", "", "" }, "", 0, 0, 0, 0, false, 0, 0 },
        { "m_verticalScrollbarDownButton", "verticalscrollbardownbutton", { "", "", "", "", "", "" }, "", 0, 0, 0, 0, false, 0, 0 },
        { "m_ScrollView", "scrollview", { "", "", "", "", "", "" }, "", 0, 0, 0, 0, false, 0, 0 },
    };

    // Builds the stored fields of one style. The two normal states get slightly dimmer text (0.9)
    // than the others (1.0), and the on-focused state has no image in any style.
    nlohmann::json StyleFields(const StyleLook& look)
    {
        const auto offset = [](int v) { return nlohmann::json{ v, v, v, v }; };
        return { { "m_Name", look.name },
            { "m_Normal", State(look.images[0], 0.9f) }, { "m_Hover", State(look.images[1], 1.0f) },
            { "m_Active", State(look.images[2], 1.0f) }, { "m_Focused", State(look.focused, 1.0f) },
            { "m_OnNormal", State(look.images[3], 0.9f) }, { "m_OnHover", State(look.images[4], 1.0f) },
            { "m_OnActive", State(look.images[5], 1.0f) }, { "m_OnFocused", State("", 1.0f) },
            { "m_Border", offset(look.border) }, { "m_Padding", offset(look.padding) }, { "m_Margin", offset(look.margin) },
            { "m_Overflow", offset(0) }, { "m_Alignment", look.alignment }, { "m_WordWrap", look.wordWrap },
            { "m_RichText", true }, { "m_TextClipping", 1 }, { "m_ImagePosition", 0 },
            { "m_FixedWidth", look.fixedWidth }, { "m_FixedHeight", look.fixedHeight },
            { "m_StretchWidth", look.fixedWidth == 0.0f }, { "m_StretchHeight", false } };
    }
}

nlohmann::json BuiltinSkinImageFields(const char* resourceName)
{
    const std::string name = resourceName != nullptr ? resourceName : "";
    const std::string folder = "GameSkin/";
    const std::string suffix = ".png";
    // The name must be longer than folder and suffix together, 9 + 4 = 13 characters, so
    // "GameSkin/.png" is refused, while "GameSkin/button.png" has 19 and leaves the 6 of "button".
    if (name.size() <= folder.size() + suffix.size() || name.compare(0, folder.size(), folder) != 0
        || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return nlohmann::json();
    const int index = ImageIndex(name.substr(folder.size(), name.size() - folder.size() - suffix.size()).c_str());
    // An unknown name gives null, after which BuildBuiltinResources tries BuiltinImageFields.
    return index >= 0 ? ImageFields(index) : nlohmann::json();
}

void BuiltinSkinImageColor(int index, unsigned char rgba[4])
{
    // Distinct, and dark enough for light text to stand out on them.
    rgba[0] = static_cast<unsigned char>(30 + (index * 37) % 130);
    // Each channel stays between its base and 159. 37 and 130 share no factor, so red alone
    // already differs for all 26 indices. The button, index 5, gets 30 + 185 % 130 = 85, 40 + 355
    // % 120 = 155 and 50 + 265 % 110 = 95.
    rgba[1] = static_cast<unsigned char>(40 + (index * 71) % 120);
    rgba[2] = static_cast<unsigned char>(50 + (index * 53) % 110);
    rgba[3] = 255;
}

bool FillBuiltinSkinResources(const std::function<Object*(int localID)>& objectAt,
    const std::function<const char*(int localID)>& nameOf, const JsonPath& where, BuildErrors& errors)
{
    const SkinReferences references(objectAt, nameOf);
    Object* script = objectAt(kBuiltinSkinScriptLocalID);
    Object* skin = objectAt(kBuiltinSkinLocalID);
    // Building without scripts or without these objects is allowed, so this counts as success and
    // reports nothing.
    if (script == nullptr || skin == nullptr || !IsScriptingStartedForBuilding())
        return true;
    std::string problem;
    // The text in `problem` is dropped, since a missing class is not an error here.
    if (InitScriptForDataBuilding(*script, "OrvelEngine.GUISkin", "", problem) != kScriptTypeScriptableObjectDerived)
        return true;  // the engine assembly is not loaded: the skin stays without its script
    // Binding comes before the fields are set because the styles are data of the script's class.
    // BuildBuiltinResources holds back the skin's own fields, such as its name, until this
    // function has returned.
    if (!BindScriptAsset(*skin, *script))
    {
        errors.Add(where, "the built-in skin could not be bound to its script");
        return false;
    }
    nlohmann::json fields = nlohmann::json::object();
    for (const StyleLook& look : kStyles)
        fields[look.field] = StyleFields(look);
    // Sets all styles in one call, with `references` resolving their images. BuildBuiltinResources
    // ignores the result, so a failure reaches the build only through `errors`.
    return SetFieldsFromJson(*skin, fields, where, &references, errors);
}
