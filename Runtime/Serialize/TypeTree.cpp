#include "Runtime/Serialize/TypeTree.h"

#include <cstdio>
#include <cstring>

namespace
{
    void AppendNode(std::string& out, const TypeTree& node, int depth)
    {
        char line[96];
        out.append(std::size_t(depth) * 2, ' ');
        out += node.m_Name.View();
        out += ' ';
        out += node.m_Type.View();
        std::snprintf(line, sizeof(line), " index=%d size=%d flags=0x%x array=%d version=%d offset=%d\n",
            int(node.m_Index), int(node.m_ByteSize), unsigned(node.m_MetaFlag), int(node.m_IsArray),
            int(node.m_Version), int(node.m_ByteOffset));
        out += line;
        for (const TypeTree& child : node.m_Children)
            AppendNode(out, child, depth + 1);
    }
}

std::string TypeTreeToString(const TypeTree& tree)
{
    std::string out;
    AppendNode(out, tree, 0);
    return out;
}

const TypeTree* FindTypeTreeNode(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    while (node != nullptr && *path != '\0')
    {
        const char* slash = std::strchr(path, '/');
        const std::size_t length = slash ? std::size_t(slash - path) : std::strlen(path);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.View() == std::string_view(path, length))
            {
                found = &child;
                break;
            }
        }
        node = found;
        path += length;
        if (*path == '/')
            ++path;
    }
    return node;
}
