#include "Tests/External/tintcraft/ParseTreeDump.h"

#include "External/tintcraft/Library/ShaderParserInterm.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <cstdio>
#include <sstream>

namespace
{
std::string Num(float v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", double(v));
    return buffer;
}

std::string Hex(unsigned v)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "0x%08X", v);
    return buffer;
}

std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
    {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out + "\"";
}

std::string Prop(int id)
{
    return id == -1 ? std::string("-") : std::string("[") + FastPropertyName::GetName(id) + "]";
}

std::string Float(const ParserFloatValue& v)
{
    return v.property != -1 ? Prop(v.property) : Num(v.val);
}

std::string Vector(const ParserVectorValue& v)
{
    if (v.property != -1)
        return Prop(v.property);
    return "(" + Float(v.x) + "," + Float(v.y) + "," + Float(v.z) + "," + Float(v.w) + ")";
}

std::string Tags(const ParserTagMap& tags)
{
    std::string out = "{";
    bool first = true;
    for (const ParserTagMap::Entry& e : tags)
    {
        out += (first ? "" : ",") + GetShaderTagName(e.first) + "=" + GetShaderTagName(e.second);
        first = false;
    }
    return out + "}";
}

// Breaks " a=1 b=2 ..." into lines of at most 100 characters, continued with the given indent.
std::string Wrap(const std::string& fields, const std::string& indent, size_t firstLength)
{
    std::string out;
    size_t lineLength = firstLength;
    size_t start = 0;
    while (start < fields.size())
    {
        size_t next = fields.find(' ', start + 1);
        if (next == std::string::npos)
            next = fields.size();
        const std::string field = fields.substr(start, next - start);
        if (lineLength + field.size() > 100 && lineLength > indent.size())
        {
            out += "\n" + indent;
            lineLength = indent.size();
            out += field.substr(1);
            lineLength += field.size() - 1;
        }
        else
        {
            out += field;
            lineLength += field.size();
        }
        start = next;
    }
    return out;
}

std::string Bindings(const ParserChannelBindings& b)
{
    std::string out;
    for (int t = 0; t < ParserChannelBindings::kSlotCount; ++t)
        if (b.slots[t] != -1)
            out += (out.empty() ? "" : ",") + std::to_string(b.slots[t]) + ">" + std::to_string(t);
    return "{" + out + "}";
}
} // namespace

std::string DumpStateChanges(const ParserShaderState& s)
{
    const ParserShaderState d = ParserShaderState::MakeDefault();
    std::ostringstream o;
#define FIELD(f, text) if (!(s.f == d.f)) o << " " #f "=" << text;
    FIELD(name, Quote(s.name))
    FIELD(zTest, s.zTest)
    FIELD(alphaTest, s.alphaTest)
    FIELD(alphaTestValue, Float(s.alphaTestValue))
    FIELD(shininess, Float(s.shininess))
    FIELD(cull, s.cull)
    FIELD(zWrite, s.zWrite)
    FIELD(lighting, s.lighting)
    FIELD(alphaToMask, s.alphaToMask)
    FIELD(srcBlend, s.srcBlend)
    FIELD(dstBlend, s.dstBlend)
    FIELD(srcBlendAlpha, s.srcBlendAlpha)
    FIELD(dstBlendAlpha, s.dstBlendAlpha)
    FIELD(blendOp, s.blendOp)
    FIELD(blendOpAlpha, s.blendOpAlpha)
    FIELD(colorMask, s.colorMask)
    FIELD(color, Vector(s.color))
    FIELD(ambient, Vector(s.ambient))
    FIELD(diffuse, Vector(s.diffuse))
    FIELD(specular, Vector(s.specular))
    FIELD(emission, Vector(s.emission))
    FIELD(separateSpecular, s.separateSpecular)
    FIELD(stencilPass, s.stencilPass)
    FIELD(stencilFail, s.stencilFail)
    FIELD(stencilZFail, s.stencilZFail)
    FIELD(stencilComp, s.stencilComp)
    FIELD(stencilPassFront, s.stencilPassFront)
    FIELD(stencilFailFront, s.stencilFailFront)
    FIELD(stencilZFailFront, s.stencilZFailFront)
    FIELD(stencilCompFront, s.stencilCompFront)
    FIELD(stencilPassBack, s.stencilPassBack)
    FIELD(stencilFailBack, s.stencilFailBack)
    FIELD(stencilZFailBack, s.stencilZFailBack)
    FIELD(stencilCompBack, s.stencilCompBack)
    FIELD(stencilReadMask, int(s.stencilReadMask))
    FIELD(stencilWriteMask, int(s.stencilWriteMask))
    FIELD(stencilRef, Float(s.stencilRef))
    FIELD(fogStart, Float(s.fogStart))
    FIELD(fogEnd, Float(s.fogEnd))
    FIELD(fogDensity, Float(s.fogDensity))
    FIELD(fogColor, Vector(s.fogColor))
    FIELD(fogMode, s.fogMode)
    FIELD(offsetFactor, Num(s.offsetFactor))
    FIELD(offsetUnits, Num(s.offsetUnits))
    FIELD(colorMaterial, s.colorMaterial)
    FIELD(tags, Tags(s.tags))
    FIELD(lod, s.lod)
#undef FIELD
    bool bindingsChanged = s.channelBindings.targetMask != d.channelBindings.targetMask
        || s.channelBindings.sourceMask != d.channelBindings.sourceMask;
    if (bindingsChanged)
        o << " channelBindings=" << Bindings(s.channelBindings);
    return o.str();
}

std::string DumpParseTree(const ParserShader& shader)
{
    static const char* const kKinds[] = { "Color", "Vector", "Float", "Range", "Texture" };
    std::ostringstream o;
    o << "Shader " << Quote(shader.name) << "\n";
    for (const ParserProperty& p : shader.properties)
    {
        o << "  Property " << p.name << " " << Quote(p.description) << " "
          << (p.kind >= 0 && p.kind <= 4 ? kKinds[p.kind] : "?") << " flags=" << p.flags;
        if (p.kind == kParserPropTexture)
            o << " dim=" << p.dimension << " default=" << Quote(p.defaultTexture) << " texGen=" << p.texGen
              << " matrix=" << Quote(p.matrixName);
        else
            o << " values=(" << Num(p.values[0]) << "," << Num(p.values[1]) << "," << Num(p.values[2]) << ","
              << Num(p.values[3]) << ")";
        o << "\n";
    }
    if (!shader.fallbackName.empty())
        o << "  Fallback " << Quote(shader.fallbackName) << "\n";
    if (shader.fallbackOff)
        o << "  Fallback Off\n";
    if (!shader.customEditorName.empty())
        o << "  CustomEditor " << Quote(shader.customEditorName) << "\n";
    for (const auto& dep : shader.dependencies)
        o << "  Dependency " << Quote(dep.first) << " = " << Quote(dep.second) << "\n";
    for (const auto& sub : shader.subShaders)
    {
        o << "  SubShader lod=" << sub->lod << " tags=" << Tags(sub->tags) << "\n";
        for (const auto& base : sub->passes)
        {
            if (base->kind == Tintcraft::kParserPassUse)
            {
                o << "    UsePass " << Quote(static_cast<const Tintcraft::ParserUsePass&>(*base).name) << "\n";
                continue;
            }
            if (base->kind == Tintcraft::kParserPassGrab)
            {
                const auto& g = static_cast<const Tintcraft::ParserGrabPass&>(*base);
                o << "    GrabPass name=" << Quote(g.name) << " texture=" << Quote(g.textureName)
                  << " tags=" << Tags(g.tags) << "\n";
                continue;
            }
            const auto& pass = static_cast<const Tintcraft::ParserPass&>(*base);
            o << "    Pass" << Wrap(DumpStateChanges(pass.state), "         ", 8) << "\n";
            for (const ParserTextureStage& st : pass.textureStages)
            {
                o << "      SetTexture " << Prop(st.texture) << " color=" << Hex(st.colorCombiner)
                  << " alpha=" << Hex(st.alphaCombiner);
                if (st.matrix != -1)
                    o << " matrix=" << Prop(st.matrix);
                if (st.hasConstantColor)
                    o << " constant=" << Vector(st.constantColor);
                o << "\n";
            }
            for (int k = 0; k < kGpuProgramKindCount; ++k)
            {
                if (!pass.programs[k])
                    continue;
                o << "      Program " << GetGpuProgramKindString(k) << "\n";
                for (const auto& sp : pass.programs[k]->subPrograms)
                {
                    o << "        SubProgram text=" << Quote(sp->text) << " keywords=" << Hex(sp->keywords[1])
                      << ":" << Hex(sp->keywords[0]) << " bindings=" << Bindings(sp->bindings) << "\n";
                    for (const auto& v : sp->vectorParams)
                        o << "          Vector " << v.index << " " << v.name << " " << v.dim << "\n";
                    for (const auto& m : sp->matrixParams)
                        o << "          Matrix " << m.index << " " << m.name << " " << m.rowCount << "\n";
                    for (const auto& t : sp->textureParams)
                        o << "          Texture " << t.index << " " << t.name << " dim=" << t.dim
                          << " sampler=" << t.samplerIndex << "\n";
                    for (const auto& b : sp->buffers)
                        o << "          Buffer " << b.index << " " << b.name << "\n";
                    for (const auto& cb : sp->constantBuffers)
                    {
                        o << "          ConstBuffer " << Quote(cb.name) << " " << cb.size << "\n";
                        for (const auto& v : cb.vectorParams)
                            o << "            Vector " << v.index << " " << v.name << " " << v.dim << "\n";
                        for (const auto& m : cb.matrixParams)
                            o << "            Matrix " << m.index << " " << m.name << " " << m.rowCount << "\n";
                    }
                    for (const auto& b : sp->constantBufferBindings)
                        o << "          BindCB " << Quote(b.name) << " " << b.index << "\n";
                }
            }
        }
    }
    return o.str();
}
