/*
 * Turns an asset's "clip" recipe into the stored fields of a legacy AnimationClip, checking the
 * whole recipe before writing them. KeyTable turns each curve's table into rows of a time and its
 * values, Slope derives the tangents from those rows, and Curve wraps the finished keys. Rotations
 * go further: Euler rows become quaternion rows, then an engine QuaternionCurve, which is either
 * read back as plain keys or packed by the engine's codec. Problems gather in the shared
 * BuildErrors, and ExpandAnimationClip writes the fields only if the error count has not grown
 * since it began.
 */
#include "Tools/GameContent/AnimationClips.h"

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClipCurves.h"
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
    struct WrapName
    {
        const char* name;
        int mode;
    };
    // The managed wrap modes a clip stores.
    const WrapName kWrapModes[] = { { "default", 0 }, { "once", 1 }, { "loop", 2 }, { "pingPong", 4 }, { "clampForever", 8 } };

    // A key table: rows of a time and `width` values, times rising from 0 or later. Empty after
    // reporting a table of the wrong form.
    std::vector<std::vector<double>> KeyTable(const nlohmann::json& table, std::size_t width, bool wholeHundredths, const JsonPath& where,
        BuildErrors& errors)
    {
        std::vector<std::vector<double>> rows;
        // An empty table is an error too, so an empty result always means that a problem was
        // reported, and callers can skip the curve without adding one of their own.
        if (!table.is_array() || table.empty())
        {
            errors.Add(where, "a key table is an array of keys [time, value...]");
            return {};
        }
        for (std::size_t i = 0; i < table.size(); ++i)
        {
            const nlohmann::json& key = table[i];
            // A key holds its time plus `width` values: two numbers for a float curve, four for a
            // vector. The loop stops at the first entry that is not a number, and the conversion
            // to doubles below relies on this check.
            bool numbers = key.is_array() && key.size() == width + 1;
            for (std::size_t k = 0; numbers && k < key.size(); ++k)
                numbers = key[k].is_number();
            if (!numbers)
            {
                errors.Add(where.Index(i), "a key is [time" + std::string(width == 1 ? ", value" : ", x, y, z") + "], not " + key.dump());
                return {};
            }
            std::vector<double> row = key.get<std::vector<double>>();
            // Times must rise strictly. Two keys at the same time would make Slope divide by zero.
            if (row[0] < 0 || (!rows.empty() && !(row[0] > rows.back()[0])))
            {
                errors.Add(where.Index(i), "key times rise from 0 or later, not " + key[0].dump() + " after "
                    + (rows.empty() ? std::string("the start") : std::to_string(rows.back()[0])));
                return {};
            }
            // The tolerance absorbs binary rounding: 0.29 * 100 comes out a hair under 29 and
            // passes, while 0.125 gives 12.5 and is refused.
            const double hundredths = row[0] * 100;
            if (wholeHundredths && std::fabs(hundredths - std::round(hundredths)) > 1e-6)
            {
                errors.Add(where.Index(i), "a compressed clip keeps key times in whole hundredths of a second, not " + key[0].dump());
                return {};
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The slope of component `c` at key `i` from its neighbours (one-sided at the ends, 0 for one key).
    double Slope(const std::vector<std::vector<double>>& rows, std::size_t i, std::size_t c)
    {
        if (rows.size() < 2)
            return 0;
        // At either end the missing neighbour is replaced by the key itself, which makes the slope
        // one-sided. With keys (0, 0), (0.5, 2), (1, 2) the slopes are 2 / 0.5 = 4, then 2 / 1 =
        // 2, then 0 / 0.5 = 0.
        const std::size_t before = i == 0 ? 0 : i - 1;
        const std::size_t after = i + 1 == rows.size() ? i : i + 1;
        return (rows[after][c] - rows[before][c]) / (rows[after][0] - rows[before][0]);
    }

    // The position, scale, float and plain rotation curves all pass through here, so a change to
    // the infinity modes reaches them alike. A compressed rotation takes its modes from the packed
    // curve instead.
    nlohmann::json Curve(nlohmann::json keys)
    {
        return { { "m_Curve", std::move(keys) }, { "m_PreInfinity", 2 }, { "m_PostInfinity", 2 } };
    }

    // Expects rows of a time and three values, as KeyTable gives them for width 3. Each component
    // gets its own slope, and the same slope goes in and out, so the tangent does not break at a
    // key.
    nlohmann::json VectorCurve(const std::vector<std::vector<double>>& rows)
    {
        nlohmann::json keys = nlohmann::json::array();
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const nlohmann::json value = { rows[i][1], rows[i][2], rows[i][3] };
            const nlohmann::json slope = { Slope(rows, i, 1), Slope(rows, i, 2), Slope(rows, i, 3) };
            keys.push_back({ { "time", rows[i][0] }, { "value", value }, { "inSlope", slope }, { "outSlope", slope } });
        }
        return Curve(std::move(keys));
    }

    // Euler rows turned into quaternion rows (time, x, y, z, w), each on the side of the previous.
    std::vector<std::vector<double>> QuaternionRows(const std::vector<std::vector<double>>& euler)
    {
        constexpr double kRadians = 3.14159265358979323846 / 180.0;
        std::vector<std::vector<double>> rows;
        for (const std::vector<double>& key : euler)
        {
            // The table holds degrees and the conversion takes radians. From here on the rows have
            // four values, so slopes are taken on quaternion components and not on angles.
            const Quaternionf q = EulerToQuaternion(Vector3f(float(key[1] * kRadians), float(key[2] * kRadians), float(key[3] * kRadians)));
            std::vector<double> row = { key[0], q.x, q.y, q.z, q.w };
            if (!rows.empty())
            {
                const std::vector<double>& last = rows.back();
                // q and -q are the same rotation, but their components are far apart. A negative
                // dot product means the new key lies on the far side, so it is negated; otherwise
                // the slopes and the interpolation would run the long way round. After (0, 0, 0,
                // 1), a key near (0, 0, 0, -1) is flipped to near (0, 0, 0, 1). The comparison
                // uses the previous row as already flipped, so the choice carries along the whole
                // curve.
                if (last[1] * row[1] + last[2] * row[2] + last[3] * row[3] + last[4] * row[4] < 0)
                    for (std::size_t c = 1; c < 5; ++c)
                        row[c] = -row[c];
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Builds the curve that both stored forms start from, so a plain and a compressed clip get the
    // same keys and slopes. Expects the five-column rows of QuaternionRows; times and values are
    // narrowed to float here.
    QuaternionCurve EngineRotationCurve(const std::string& path, const std::vector<std::vector<double>>& rows)
    {
        QuaternionCurve curve;
        curve.path = path.c_str();
        std::vector<KeyframeTpl<Quaternionf>> keys;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            KeyframeTpl<Quaternionf> key(static_cast<float>(rows[i][0]), Quaternionf(float(rows[i][1]), float(rows[i][2]), float(rows[i][3]), float(rows[i][4])));
            key.inSlope = key.outSlope = Quaternionf(float(Slope(rows, i, 1)), float(Slope(rows, i, 2)), float(Slope(rows, i, 3)), float(Slope(rows, i, 4)));
            keys.push_back(key);
        }
        curve.curve.Assign(keys.begin(), keys.end());
        return curve;
    }

    // Reads the keys back from the engine's curve rather than from the rows, so the JSON carries
    // the float values that the engine type holds. Components are written in the order x, y, z, w.
    nlohmann::json RotationCurve(const std::string& path, const std::vector<std::vector<double>>& rows)
    {
        const QuaternionCurve curve = EngineRotationCurve(path, rows);
        nlohmann::json keys = nlohmann::json::array();
        for (int i = 0; i < curve.curve.GetKeyCount(); ++i)
        {
            const auto& key = curve.curve.GetKey(i);
            const auto components = [](const Quaternionf& q) { return nlohmann::json::array({ q.x, q.y, q.z, q.w }); };
            keys.push_back({ { "time", key.time }, { "value", components(key.value) }, { "inSlope", components(key.inSlope) },
                { "outSlope", components(key.outSlope) } });
        }
        return { { "path", path }, { "curve", Curve(std::move(keys)) } };
    }

    // Widens each byte to an int so that packed data becomes a JSON array of plain numbers, the
    // form an array node takes.
    std::vector<int> Bytes(const dynamic_array<UInt8>& data) { return std::vector<int>(data.begin(), data.end()); }

    // The stored compressed form of a rotation curve, packed by the engine's own codec.
    nlohmann::json CompressedRotationCurve(const std::string& path, const std::vector<std::vector<double>>& rows)
    {
        // The codec decides the item counts, bit sizes, range and start, and the packed bytes can
        // only be read with them, so they are copied over together. The names must match the
        // stored fields, since fields are set by name.
        CompressedAnimationCurve packed;
        packed.CompressQuatCurve(EngineRotationCurve(path, rows));
        return { { "m_Path", path },
            { "m_Times", { { "m_NumItems", packed.m_Times.m_NumItems }, { "m_Data", Bytes(packed.m_Times.m_Data) },
                             { "m_BitSize", packed.m_Times.m_BitSize } } },
            { "m_Values", { { "m_NumItems", packed.m_Values.m_NumItems }, { "m_Data", Bytes(packed.m_Values.m_Data) } } },
            { "m_Slopes", { { "m_NumItems", packed.m_Slopes.m_NumItems }, { "m_Range", packed.m_Slopes.m_Range },
                              { "m_Start", packed.m_Slopes.m_Start }, { "m_Data", Bytes(packed.m_Slopes.m_Data) },
                              { "m_BitSize", packed.m_Slopes.m_BitSize } } },
            { "m_PreInfinity", packed.m_PreInfinity }, { "m_PostInfinity", packed.m_PostInfinity } };
    }

    // Reports each key outside `allowed` at its own path and carries on, so one pass shows every
    // misspelling. `object` must be a JSON object, because item.key() throws for an array; callers
    // check that first.
    void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> allowed, const JsonPath& where, BuildErrors& errors)
    {
        for (auto item = object.begin(); item != object.end(); ++item)
        {
            bool known = false;
            for (const char* key : allowed)
                known = known || item.key() == key;
            if (!known)
                errors.Add(where.Key(item.key()), "unknown key \"" + item.key() + "\"");
        }
    }
}

bool ExpandAnimationClip(nlohmann::json& asset, const JsonPath& at, BuildErrors& errors)
{
    // Errors from earlier assets may already be in the list, so success is judged by whether the
    // count has grown since this point.
    const std::size_t problems = errors.Count();
    // A copy, so the recipe stays readable however the asset is changed below.
    const nlohmann::json recipe = asset["clip"];
    const JsonPath where = at.Key("clip");
    if (!recipe.is_object())
    {
        errors.Add(where, std::string("wrong kind of value: a clip recipe is an object, not ") + recipe.type_name());
        return false;
    }
    CheckKeys(recipe, { "wrap", "compressed", "curves", "events" }, where, errors);
    // The class may be left out, as it is filled in at the end; only a different one is an error.
    if (const auto cls = asset.find("class"); cls != asset.end() && *cls != "AnimationClip")
        errors.Add(at.Key("class"), "an asset with a clip recipe is an AnimationClip, not " + cls->dump());
    if (!asset.contains("path") || !asset["path"].is_string())
        errors.Add(at, "an asset with a clip recipe needs its path");

    int wrap = 0;
    if (recipe.contains("wrap"))
    {
        bool known = false;
        // A wrap value that is not a string compares unequal to every name, so it falls into the
        // same error as an unknown name and needs no check of its own.
        for (const WrapName& mode : kWrapModes)
            if (recipe["wrap"] == mode.name)
            {
                wrap = mode.mode;
                known = true;
            }
        if (!known)
            errors.Add(where.Key("wrap"), "a clip's wrap mode is default, once, loop, pingPong or clampForever, not " + recipe["wrap"].dump());
    }
    // The kind is tested first because value() with a bool default throws when the stored value is
    // of another kind. A missing key counts as false.
    const bool compressed = recipe.value("compressed", nlohmann::json(false)).is_boolean() && recipe.value("compressed", false);
    if (recipe.contains("compressed") && !recipe["compressed"].is_boolean())
        errors.Add(where.Key("compressed"), "\"compressed\" takes true or false");

    // Each accepted curve lands in exactly one of these lists. Lists that stay empty are written
    // as well, so the clip's fields hold only what the recipe gives.
    nlohmann::json rotations = nlohmann::json::array(), packedRotations = nlohmann::json::array();
    nlohmann::json positions = nlohmann::json::array(), scales = nlohmann::json::array(), floats = nlohmann::json::array();
    const nlohmann::json curves = recipe.value("curves", nlohmann::json::array());
    if (!curves.is_array())
        errors.Add(where.Key("curves"), "a clip's curves are an array");
    // A bad curve is reported and skipped rather than ending the loop, so one run shows the
    // problems of all curves.
    for (std::size_t i = 0; curves.is_array() && i < curves.size(); ++i)
    {
        const nlohmann::json& item = curves[i];
        const JsonPath place = where.Key("curves").Index(i);
        if (!item.is_object() || !item.contains("path") || !item["path"].is_string())
        {
            errors.Add(place, "a curve is an object with the \"path\" of the transform it animates");
            continue;
        }
        CheckKeys(item, { "path", "position", "rotation", "scale", "float", "classID", "attribute" }, place, errors);
        const std::string path = item["path"].get<std::string>();
        int kinds = 0;
        for (const char* kind : { "position", "rotation", "scale", "float" })
            kinds += item.contains(kind) ? 1 : 0;
        // Exactly one table is allowed: a curve with both "position" and "rotation" counts 2 and
        // one with neither counts 0, and both are refused. To animate two properties of one
        // transform, list two curves with the same path.
        if (kinds != 1)
        {
            errors.Add(place, "a curve has one key table: \"position\", \"rotation\", \"scale\" or \"float\"");
            continue;
        }
        if (item.contains("float"))
        {
            if (!item.contains("classID") || !item["classID"].is_number_integer() || !item.contains("attribute") || !item["attribute"].is_string())
            {
                errors.Add(place, "a float curve names the \"classID\" and the \"attribute\" it animates");
                continue;
            }
            const auto rows = KeyTable(item["float"], 1, false, place.Key("float"), errors);
            if (rows.empty())
                continue;
            nlohmann::json keys = nlohmann::json::array();
            for (std::size_t k = 0; k < rows.size(); ++k)
                keys.push_back({ { "time", rows[k][0] }, { "value", rows[k][1] }, { "inSlope", Slope(rows, k, 1) }, { "outSlope", Slope(rows, k, 1) } });
            floats.push_back({ { "curve", Curve(std::move(keys)) }, { "attribute", item["attribute"] }, { "path", path },
                { "classID", item["classID"] }, { "script", nullptr } });
            continue;
        }
        if (item.contains("classID") || item.contains("attribute"))
            errors.Add(place, "only a float curve names a class and an attribute");
        // The count above is 1 and "float" has been handled, so what is neither a position nor a
        // rotation must be a scale.
        const char* kind = item.contains("position") ? "position" : item.contains("rotation") ? "rotation" : "scale";
        // Only rotations are stored in compressed form, so only their times are held to whole
        // hundredths; positions and scales in a compressed clip may use finer ones.
        const auto rows = KeyTable(item[kind], 3, compressed && std::string(kind) == "rotation", place.Key(kind), errors);
        if (rows.empty())
            continue;
        if (std::string(kind) == "rotation")
        {
            const auto quaternions = QuaternionRows(rows);
            if (compressed)
                packedRotations.push_back(CompressedRotationCurve(path, quaternions));
            else
                rotations.push_back(RotationCurve(path, quaternions));
        }
        else
            (std::string(kind) == "position" ? positions : scales).push_back({ { "path", path }, { "curve", VectorCurve(rows) } });
    }

    nlohmann::json events = nlohmann::json::array();
    const nlohmann::json eventList = recipe.value("events", nlohmann::json::array());
    if (!eventList.is_array())
        errors.Add(where.Key("events"), "a clip's events are an array");
    // Starting from 0 makes a negative first time an error. Equal times pass, so several events
    // may fire at one moment.
    double lastTime = 0;
    for (std::size_t i = 0; eventList.is_array() && i < eventList.size(); ++i)
    {
        const nlohmann::json& item = eventList[i];
        const JsonPath place = where.Key("events").Index(i);
        if (!item.is_object() || !item.contains("time") || !item["time"].is_number() || !item.contains("function")
            || !item["function"].is_string() || item["function"].get<std::string>().empty())
        {
            errors.Add(place, "an event is { \"time\", \"function\" } with optional \"data\", \"float\" and \"int\"");
            continue;
        }
        CheckKeys(item, { "time", "function", "data", "float", "int" }, place, errors);
        const double time = item["time"].get<double>();
        if (time < lastTime)
            errors.Add(place.Key("time"), "events are listed by rising time");
        // Updated even after an error, so each drop is reported once: times 1, 0.5, 0.7 give a
        // single problem, at 0.5.
        lastTime = time;
        if ((item.contains("data") && !item["data"].is_string()) || (item.contains("float") && !item["float"].is_number())
            || (item.contains("int") && !item["int"].is_number_integer()))
        {
            errors.Add(place, "an event's \"data\" is a string, its \"float\" a number and its \"int\" a whole number");
            continue;
        }
        // The optional values have had their kinds checked above, which matters because value()
        // throws on a mismatch. Those left out become an empty string, 0.0 and 0.
        events.push_back({ { "time", time }, { "functionName", item["function"] }, { "data", item.value("data", "") },
            { "objectReferenceParameter", nullptr }, { "floatParameter", item.value("float", 0.0) }, { "intParameter", item.value("int", 0) },
            { "messageOptions", 0 } });
    }
    // The fields, the class and the recipe's removal all come after this point, so a faulty recipe
    // never leaves a half-written clip.
    if (errors.Count() != problems)
        return false;

    // Fields the description already gives are kept, except those named below, where the recipe's
    // values win.
    nlohmann::json& fields = asset["fields"];
    if (fields.is_null())
        fields = nlohmann::json::object();
    fields["m_AnimationType"] = 1;   // legacy
    fields["m_Compressed"] = compressed;
    fields["m_RotationCurves"] = rotations;
    fields["m_CompressedRotationCurves"] = packedRotations;
    fields["m_PositionCurves"] = positions;
    fields["m_ScaleCurves"] = scales;
    fields["m_FloatCurves"] = floats;
    fields["m_WrapMode"] = wrap;
    fields["m_Events"] = events;
    asset["class"] = "AnimationClip";
    asset.erase("clip");
    return true;
}
