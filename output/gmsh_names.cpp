// Component names of the Gmsh blocks, by dataset title and component index.
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "kernel/text.hpp"
#include "output/gmsh.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace voran {

namespace {

using Names = std::vector<std::string_view>;

// Built on the first call and then shared by the lookups below. Names are matched by position:
// component j takes entry j - 1, so the order in a list has to follow the order of the values in
// the dataset; the 2D stress tensor has szz fourth, the 3D one has it third. The length of a list
// also limits the index, so a title with four names accepts 1 to 4. Titles compare exactly, case
// included, and a title entered twice keeps just one of its lists, with no error.
const std::unordered_map<std::string_view, Names> &fixed_names() {
    static const std::unordered_map<std::string_view, Names> table = {
        {"2D Displacements", {"u", "v"}},
        {"2D Displacements with rotation parameter", {"u", "v", "rz"}},
        {"2D Accelerations", {"ax", "ay"}},
        {"3D Displacements", {"u", "v", "w"}},
        {"3D Displacements with rotation parameters", {"u", "v", "w", "rx", "ry", "rz"}},
        {"3D Accelerations", {"ax", "ay", "az"}},
        {"Cylindrical displacements", {"u", "v", "w"}},
        {"Temperature", {"T"}},
        {"Hydraulic Head", {"H"}},
        {"Pressure", {"P"}},
        {"Real part of pressure", {"P"}},
        {"Imaginary part of pressure", {"P"}},
        {"Sound pressure level", {"Lp"}},
        {"NormPlasticStrain", {"NPS"}},
        {"Hydration degree", {"DH"}},
        {"Saturation", {"S"}},
        {"Sulfate reaction indicator", {"RSI"}},
        {"Imported temperature", {"T"}},
        {"Water content", {"T"}},
        {"1D Reactions", {"rf"}},
        {"2D Reactions", {"rfx", "rfy"}},
        {"2D Reactions with moment", {"rfx", "rfy", "rmz"}},
        {"2D Reactions with flow", {"rfx", "rfy", "rq"}},
        {"3D Reactions", {"rfx", "rfy", "rfz"}},
        {"3D Reactions with flow", {"rfx", "rfy", "rfz", "rq"}},
        {"3D Reactions with moments", {"rfx", "rfy", "rfz"}},
        {"2D Real part of displacements", {"u", "v"}},
        {"2D Imaginary part of displacements", {"u", "v"}},
        {"3D Real part of displacements", {"u", "v", "w"}},
        {"3D Imaginary part of displacements", {"u", "v", "w"}},
        {"Damage coefficient", {"dc"}},
        {"Concentration", {"C"}},
        {"2D Stress tensor", {"sxx", "syy", "sxy", "szz"}},
        {"3D Stress tensor", {"sxx", "syy", "szz", "sxy", "syz", "szx"}},
        {"2D Stresses in joint elements", {"sigman", "tau", "tau2", "un"}},
        {"3D Stresses in joint elements", {"sigman", "tau", "tau2", "un"}},
        {"Cylindrical stress tensor", {"rr", "zz", "tt", "rz", "rt", "zt"}},
        {"Shell Stress tensor", {"sxxu", "syyu", "szzu", "sxyu", "syzu", "szxu", "sxxl", "syyl",
                                 "szzl", "sxyl", "syzl", "szxl", "nxxs", "nyys", "nzzs", "nxys",
                                 "nyzs", "nzxs", "mxxs", "myys", "mzzs", "mxys", "myzs", "mzxs"}},
        {"2D Beam Force results", {"n", "vy", "mz"}},
        {"3D Beam Force results", {"n", "vy", "vz", "mx", "my", "mz"}},
        {"2D Strain tensor", {"exx", "eyy", "exy", "ezz"}},
        {"2D Plastic strain tensor", {"epxx", "epyy", "epxy", "epzz"}},
        {"2D Total strain tensor", {"etxx", "etyy", "etxy", "etzz"}},
        {"3D Strain tensor", {"exx", "eyy", "ezz", "exy", "eyz", "ezx"}},
        {"3D Plastic strain tensor", {"epxx", "epyy", "epzz", "epxy", "epyz", "epzx"}},
        {"3D Total strain tensor", {"etxx", "etyy", "etzz", "etxy", "etyz", "etzx"}},
        {"2D Hydraulic Head gradients", {"hx", "hy"}},
        {"3D Hydraulic Head gradients", {"hx", "hy", "hz"}},
        {"2D Gradient of pressure", {"px", "py"}},
        {"3D Gradient of pressure", {"px", "py", "pz"}},
        {"2D Temperature gradients", {"tx", "ty"}},
        {"3D Temperature gradients", {"tx", "ty", "tz"}},
        {"2D Hydraulic Head velocities", {"vhx", "vhy"}},
        {"3D Hydraulic Head velocities", {"vhx", "vhy", "vhz"}},
        {"2D Pressure velocities", {"vpx", "vpy"}},
        {"3D Pressure velocities", {"vpx", "vpy", "vpz"}},
        {"2D Temperature velocities", {"vtx", "vty"}},
        {"3D Temperature velocities", {"vtx", "vty", "vtz"}},
        {"Potential", {"pot"}},
        {"2D Potential gradients", {"potx", "poty"}},
        {"3D Potential gradients", {"potx", "poty", "potz"}},
        {"2D Potential velocities", {"vpotx", "vpoty"}},
        {"3D Potential velocities", {"vpotx", "vpoty", "vpotz"}},
        {"2D Truss Force results", {"n"}},
        {"3D Truss Force results", {"n"}},
        {"2D Matrix stress tensor", {"msxx", "msyy", "msxy", "mszz"}},
        {"2D First reinforcement stress tensor", {"1rsxx", "1rsyy", "1rsxy", "1rszz"}},
        {"2D Second reinforcement stress tensor", {"2rsxx", "2rsyy", "2rsxy", "2rszz"}},
        {"2D Global reinforcement stress tensor", {"grsxx", "grsyy", "grsxy", "grszz"}},
        {"3D Matrix stress tensor", {"msxx", "msyy", "mszz", "msxy", "msyz", "mszx"}},
        {"3D First reinforcement stress tensor", {"1rsxx", "1rsyy", "1rszz", "1rsxy", "1rsyz", "1rszx"}},
        {"3D Second reinforcement stress tensor", {"2rsxx", "2rsyy", "2rszz", "2rsxy", "2rsyz", "2rszx"}},
        {"3D Global reinforcement stress tensor", {"grsxx", "grsyy", "grszz", "grsxy", "grsyz", "grszx"}},
        {"2D Real part of stress tensor", {"resxx", "resyy", "resxy", "reszz"}},
        {"2D Imaginary part of stress tensor", {"imsxx", "imsyy", "imsxy", "imszz"}},
        {"3D Real part of stress tensor", {"resxx", "resyy", "reszz", "resxy", "resyz", "reszx"}},
        {"3D Imaginary part of stress tensor", {"imsxx", "imsyy", "imszz", "imsxy", "imsyz", "imszx"}},
        {"2D Damage coefficient gradients", {"dcgx", "dcgy"}},
        {"2D Damage coefficient flux", {"dcfx", "dcfy"}},
        {"2D Error estimator ZZ2", {"eeabs"}},
        {"3D Error estimator ZZ2", {"eeabs"}},
        // Titles the result writers can produce beyond the list above.
        {"2D Reactions with moments", {"rfx", "rfy", "rmz"}},
        {"2D Pressure gradients", {"px", "py"}},
        {"3D Pressure gradients", {"px", "py", "pz"}},
        {"2D Concentration gradients", {"cx", "cy"}},
        {"3D Concentration gradients", {"cx", "cy", "cz"}},
        {"2D Concentration velocities", {"vcx", "vcy"}},
        {"3D Concentration velocities", {"vcx", "vcy", "vcz"}},
        {"3D Damage coefficient gradients", {"dcgx", "dcgy", "dcgz"}},
        {"3D Damage coefficient flux", {"dcfx", "dcfy", "dcfz"}},
        {"2D Water flux", {"qwx", "qwy"}},
        {"2D Gas flux", {"qgx", "qgy"}},
        {"Friction Bar Relative Displacement", {"dfr"}},
        {"Excess Pore Pressure", {"EPP"}},
        {"Isotropic damage variable", {"d"}},
        {"Anisotropic damage variables", {"d1", "d2"}},
        {"Damage variable by component", {"d1", "d2", "d3"}},
    };
    return table;
}

// A field the export cannot name: the message on the listing and the
// screen, then a stop with the routine named and an end code.
[[noreturn]] void name_missing(const std::string &french, const std::string &english) {
    wlig("l+e", " ");
    wlig("l+e", " " + french);
    wlig("l+e", " " + english);
    // Both messages have to be out before this call, because it ends the routine for a non-zero
    // code.
    gsterr("NOMMER_COMP_CHAM", 9999, 0);
    // Keeps the [[noreturn]] promise: control cannot run off the end of the function, which
    // nommer_comp_cham relies on since it has no return after its calls.
    throw RunStop{exit_status_for_code(9999)}; // gsterr does not return for a non-zero code
}

// The titles already said to be left out of the file.
std::vector<std::string> &unnamed_fields() {
    // Static, so the list lasts for the whole run, and a title reported for one block stays silent
    // for later ones.
    static std::vector<std::string> said;
    return said;
}

} // namespace

// Looks up the name of component j, counted from 1, without stopping the run. On false, name is
// left as it was, and the caller decides: nommer_comp_cham stops, gmsh_field_names leaves the
// field out. Titles in the table are tried first; two further titles have names that are computed,
// since their number of components varies.
bool gmsh_component_name(std::string_view title, int32_t j, std::string &name) {
    // Trailing blanks would defeat both the table lookup and the literal comparisons further down,
    // so the trimmed copy serves for both.
    const std::string t(trim_right(title));
    const auto &table = fixed_names();
    const auto it = table.find(t);
    if (it != table.end()) {
        // j < 1 is tested first so that the cast never sees a negative number. A title found in
        // the table is settled here: "2D Displacements" with j = 3 fails and does not go on to the
        // computed names.
        if (j < 1 || static_cast<std::size_t>(j) > it->second.size()) return false;
        name = fixed(it->second[static_cast<std::size_t>(j - 1)], 20);
        return true;
    }
    // For these two titles j has a lower bound only; any higher index just yields a higher layer
    // or fibre number.
    if (j < 1 || (t != "3D Shell Layer results" && t != "3D Beam Fibers results")) return false;
    static const std::string_view layer[12] = {"sxxu_", "syyu_", "szzu_", "sxyu_", "syzu_", "szxu_",
                                               "sxxl_", "syyl_", "szzl_", "sxyl_", "syzl_", "szxl_"};
    static const std::string_view fibre[3] = {"sxx_", "sxy_", "sxz_"};
    // A layer holds twelve values, six ending in u and then six ending in l; a fibre holds three.
    const int32_t per = t == "3D Shell Layer results" ? 12 : 3;
    // Shell example: j = 14 gives number 13 / 12 + 1 = 2 and r = 13 % 12 = 1, hence "syyu_2".
    // Fibre example: j = 6 gives number 5 / 3 + 1 = 2 and r = 2, hence "sxz_2".
    const int32_t number = (j - 1) / per + 1;
    const int32_t r = (j - 1) % per;
    // Since j is at least 1, r lies between 0 and per - 1 and stays inside whichever array per
    // selects.
    const std::string_view prefix = per == 12 ? layer[r] : fibre[r];
    name = fixed(std::string(prefix) + std::to_string(number), 20);
    return true;
}

// Variant for callers that cannot go on without a name: it returns one or ends in name_missing,
// which throws.
std::string nommer_comp_cham(std::string_view title, int32_t j) {
    std::string name;
    if (gmsh_component_name(title, j, name)) return name;
    const std::string t(trim_right(title));
    // Separates an unknown title from a known title with a bad index. The two computed titles must
    // be listed here as well, as they are not in the table; a new computed title needs adding in
    // both places or its bad indices are reported as an unknown field.
    if (fixed_names().count(t) == 0 && t != "3D Shell Layer results" && t != "3D Beam Fibers results")
        name_missing("Erreur fatale (NOMMER_COMP_CHAM) :champ \"" + t + "\" non prevu",
                     "Gmsh export: no component names for the field \"" + t + "\"");
    // Reached with a known title only, for instance "Temperature" with j = 2, or a computed title
    // with j = 0.
    name_missing("Erreur fatale (NOMMER_COMP_CHAM) : composante non prevue pour " + t,
                 "Gmsh export: no name for component " + std::to_string(j) + " of the field \"" + t + "\"");
}

// All or nothing: true means each component has its name. On false the vector still has its full
// size, with the names found before the failure and empty strings from there on, so it should not
// be used. A count of zero or less gives an empty vector and true, whatever the title.
bool gmsh_field_names(std::string_view title, int32_t components, std::vector<std::string> &names) {
    // The lower bound of 0 matters because a negative count cast to size_t would ask for an
    // enormous vector. Assigning also clears names left from an earlier call.
    names.assign(static_cast<std::size_t>(std::max(components, 0)), std::string());
    // Holds the first component without a name and ends the loop; 0 can mean "none" because
    // components count from 1.
    int32_t unnamed = 0;
    for (int32_t j = 1; j <= components && unnamed == 0; ++j)
        if (!gmsh_component_name(title, j, names[static_cast<std::size_t>(j - 1)])) unnamed = j;
    if (unnamed == 0) return true;
    // The analysis is done: its file keeps the fields it can name.
    const std::string t(trim_right(title));
    auto &said = unnamed_fields();
    // The title alone decides whether the message appears, so a later failure of the same field on
    // another component is not announced again.
    if (std::find(said.begin(), said.end(), t) == said.end()) {
        said.push_back(t);
        wlig("l+e", " ");
        wlig("l+e", " Fichier Gmsh : le champ \"" + t + "\" n'y est pas ecrit (pas de nom pour sa composante " +
                        std::to_string(unnamed) + ")");
        wlig("l+e", " Gmsh file: the field \"" + t + "\" is left out (no name for its component " +
                        std::to_string(unnamed) + ")");
    }
    // Returned for repeated titles too: the message comes once, the refusal each time.
    return false;
}

} // namespace voran
