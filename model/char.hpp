// Module CHAR and its load library: one load case per CHAR module, built
// from three-letter load lines into a vector indexed by degree-of-freedom
// number, then appended to the two load-case files.
//
// The load-type entry routines (solcha, poicha, precha, ...) work on the
// model arrays (namespace model) and on the work arrays of module char_m,
// which blchar allocates for one CHAR module; their specified argument lists
// name exactly those arrays, so they are not repeated here.
#pragma once

#include "fe/family_routines.hpp"
#include "fe/shapes/integration.hpp"
#include "kernel/array.hpp"
#include "records/fe.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace voran {

namespace char_m {
// Work arrays of one CHAR module (every real array cleared on allocation).
inline FArray<double> vfg;    // NDLT: the load vector of the case, by degree of freedom
inline FArray<int32_t> knum;  // max(NNT, NGRPE, L + 100): node, face or group lists
inline FArray<double> vf;     // max(NDLT, (L + 100) NDIM): value lists
inline FArray<int32_t> kloce; // asse word 4: degrees of freedom of the current element
inline FArray<double> vcore;  // NDIM NNEL: coordinates of the current element
inline FArray<double> vfe;    // asse word 4: load vector of the current element
inline FArray<double> vint;   // pint word 3 (at least 1): integration data
inline FArray<int32_t> kinte; // 2 NELT: the integration table of option 1
inline FArray<double> vcone;  // cont word 1: stresses of the current element
inline FArray<double> vfvg;   // 10 NELT + NGRPE: element and group input values
inline FArray<double> vfve;   // 10 NNEL: node input values of the current element
inline FArray<double> vsig;   // NELT cont word 1: element initial stresses of the case
inline FArray<double> vefc;   // 9 necty word 6 (at least 1): plane-beam correction table
inline FArray<double> vfel;   // 10 NNEL: nodal forces of a face or element
inline FArray<int32_t> kinte2; // 2 NELT: the integration table of option 11 (exchar)
inline FArray<double> vcong;  // NELT cont word 1: element stresses of one SIG line
inline FArray<float> vsg;     // NELT cont word 1: 4-byte scratch of one SIG line
// Hydraulic loads (WTB, ECO, SIG option 4): vf holds the initial heads.
inline FArray<double> vha;    // NNT: current heads of WTB and ECO
inline FArray<double> vchyd;  // NNT: current heads of SIG option 4
inline FArray<double> pvols;  // 2 NGRPE: dry, then saturated unit weights of WTB
inline FArray<double> pvolf;  // NGRPE: fluid unit weights of ECO
// Interface elements (EXEC): the unit normals of their points, NDIM per
// point, `normal_stride` reals per element, by element number.
inline FArray<double> vnorm;
inline int32_t normal_stride = 0;

// The element routine of the element loops and integration files of the
// case: libele when null (tests put a family of their own here).
inline ElementRoutine element_routine = nullptr;

// Allocates and clears every array above but kinte2, vcong, vsg and the
// arrays of the hydraulic loads (and sets secur); release_all frees them all.
void allocate_all();
void release_all();
} // namespace char_m

// Driver of module CHAR and the reader of one case.
void blchar();
// True when the four characters of `word` name a load type of CHAR (the
// option lines of the module; any other line ends it).
bool is_load_type(std::string_view word);
void exchar();

// Element loop of the loads: adds the vector of every element that passes
// the element test into vfg.  vcone receives an element's stresses for
// codes 9 and 91 (from vsig, cont word 1 per element), vfvg_buffer its NCOMP
// input values otherwise (from vfvg).  routine replaces libele (tests).
void assemf(FArray<double> &vcorg, FArray<int32_t> &kdlnc, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
            FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop,
            FView<int32_t> kloce, FView<double> vcore, FView<double> vfe, FView<double> vint, FView<int32_t> kinte,
            FView<double> vfg, FView<double> vcone, FView<double> vfvg, FView<double> vsig,
            FView<double> vfvg_buffer, const Fint &fint_record, FView<double> vefc, int32_t icod,
            ElementRoutine routine = nullptr);
// The same loop handing the local frames of the element's nodes to the
// element routine (module CVCR).
void assemf2(FArray<double> &vcorg, FArray<int32_t> &kdlnc, FArray<int32_t> &knte, FArray<int32_t> &kpnte,
             FArray<std::string> &ktype, FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FArray<double> &vprop,
             FView<int32_t> kloce, FView<double> vcore, FView<double> vfe, FView<double> vint, FView<int32_t> kinte,
             FView<double> vfg, FView<double> vcone, FView<double> vfvg, FView<double> vsig,
             FView<double> vfvg_buffer, const Fint &fint_record, FView<double> vefc, FArray<int32_t> &krepn,
             FArray<double> &vrepv, int32_t icod, ElementRoutine routine = nullptr);
// Lays the face forces (stride values per present node) out by degree of
// freedom; slots 1 to forep word 2 of the face's node list.
void extvfe(FView<double> face_forces, const FArray<int32_t> &kdlnc, FView<int32_t> face_nodes,
            FView<double> face_vector, int32_t stride);

// Load-case files: appends the case (vfg, sigz word 1, vsig when flagged;
// sigz word 2, vefc when above 0).
void write_load_case(FView<double> vfg, FView<double> vsig, FView<double> vefc);

// The node-by-node print of a degree-of-freedom vector.
void pr2mb(const FArray<int32_t> &kdlnc, FView<double> vfg);

// Stops of the load types for element-group data: a count of listed groups
// above NGRPE, or a group number outside 0 .. NGRPE; both with `code` in
// the status file, mode 1.
[[noreturn]] void refuse_group_count(std::string_view routine, int32_t code, int32_t ng);
[[noreturn]] void refuse_group_number(std::string_view routine, int32_t code, int32_t group);

// The volumetric weight of element e's group that load POI takes as its
// self weight (the first real property, the fourth for the reinforced-soil
// types "KB" and "KT").
double volumetric_weight(int32_t e);

// Load types.
void solcha();                                  // SOL
void poicha();                                  // POI
void precha(int32_t inat, std::string_view keyword); // PUR ... FNS
void asspre();                                  // face integration of forep/knum/vf
void pnccha();                                  // PNC
void dvucha();                                  // DVU, DVS
void echang();                                  // ECH
void lamcha();                                  // LAM
void pstcha();                                  // PST (its records: sigpst)
void sigpst();
void deccha();                                  // DEC
void exccha();                                  // EXC
void efdcha();                                  // EFD
void sigcha();                                  // SIG
void wtbcha();                                  // WTB
void ecocha();                                  // ECO

// The element stress array of a load line (NELT x cont word 1 values) on
// the listing after blank_lines blank lines, element by element under the
// key "CONTINIELE".
void print_element_stresses(FView<double> sig, int32_t blank_lines = 2);

// A file name as the loads print it: up to the first blank after its first
// character that is not one.
std::string file_name_shown(const std::string &name);

// The element state vector of a restart file of module DUVU (records 1 to 4
// skipped, record 5 the buffer length L and page count K, record 6 the count
// N and N reals).  count 0: returns L (K = 1), N (K > 1) or 0 (K < 1) without
// reading the values; count > 0: reads the N values into values (room for
// count of them) and returns N.  A short or unreadable file stops with 400.
void relimd(FView<double> values, int32_t &count, int32_t unit);
// The element values of record 4: the stresses the module kept for every
// element (`cont` word 1 values each), at the points of the integration
// rule that follows them (1 or 11; 0 in a file written before the rule was
// recorded).
struct RestartStresses {
    FArray<double> values;
    int32_t rule = 0;
};
// The same file read once: restart_paging rewinds it and reads records 1 to
// 5 (the buffer length and page count of record 5; with `stresses`, the
// element values of record 4, which must be the model's), restart_state
// then reads the N values of record 6; a short file stops with 400 under
// `routine`.
void restart_paging(int32_t unit, std::string_view routine, int32_t &lbuf, int32_t &npages,
                    RestartStresses *stresses = nullptr);
FArray<double> restart_state(int32_t unit, std::string_view routine);

// Geostatic stress field of the layers read from the data file.
void geosta(FArray<double> &vcorg, FArray<int32_t> &knte, FArray<int32_t> &kpnte, FArray<std::string> &ktype,
            FArray<int32_t> &kpgre, FArray<int32_t> &kprop, FView<double> sig8, FView<float> sig4,
            FArray<int32_t> &groups, int32_t read_flag);

// The loads of the beams, computed by the beam families
// (families/beams/beam_loads.cpp, families/beams/plane_beam.cpp).
//
// Transverse components of a global vector in the axes of a 2-node beam.
void calgpc(const FArray<int32_t> &knte, const FArray<int32_t> &kpnte, int32_t ie, const FArray<double> &vcorg,
            FView<double> material, FView<double> section, int32_t ndim, double gx, double gy, double gz, double &t1,
            double &t2);
// Consistent end values of a linearly varying load on the 2-node beam whose
// ends are the face's nodes: forces f (leading dimension ld, columns node 1
// and node 2: U, V, moment), intensities p (same layout; kind 7 gives the x
// and y components in rows 1 and 2, the other kinds their value in row 1),
// and the fixed-end record (9 values) of the element, whose node 1 is the
// face's node 1 when `from_node1` is set.  A face of nnf = 3 nodes (the
// ends, then the middle) is loaded over its whole length as the two halves
// of a 3-node beam; the record is that of the chord between the ends.
void pres2p(FView<double> f, FView<double> vcore, FView<double> p, FView<double> record, bool from_node1,
            int32_t kind, int32_t ld, int32_t nnf = 2);

// The reference thickness of the interface elements (tact1 word 3) and the
// unit normals of their points into `normals` (NDIM per point, `stride`
// reals per element, by element number; kinte the integration table of
// option 1), an element numbered the other way round from the solids on
// its faces being turned round for the rest of the run, as the non-linear
// and contact modules do at their start: the loads lay their element
// stresses on the nodes of the final numbering, and the forces of the
// initial stresses of an interface are taken in the frames of its points
// (families/joints/interface_normals.cpp).
void interface_load_normals(FView<int32_t> kinte, FView<double> vcore, FView<double> normals, int32_t stride);

// Face integration (edges of plane models, faces of 3D models).
void cpintp(FView<double> w, FView<double> xi, FView<double> eta, int32_t code, int32_t &npg);
void intp(FView<double> vni, FView<double> vdni, FView<double> xi, FView<double> eta, FView<int32_t> face,
          int32_t npg, int32_t nnf, int32_t nmax);
void pres2d(FView<double> vfe, FView<double> coord, FView<double> w, FView<double> vni, FView<double> vdni,
            FView<double> p, int32_t npg, int32_t nnf, int32_t inat, int32_t iaxi, int32_t nddl, int32_t ld);
void pres2a(FView<double> vfe, FView<double> coord, FView<double> w, FView<double> vni, FView<double> vdni,
            FView<double> p, int32_t npg, int32_t nnf, int32_t inat, int32_t ld);
void pres3d(FView<double> vfe, FView<double> coord, FView<double> w, FView<double> vni, FView<double> vdni,
            FView<double> p, int32_t npg, int32_t nnf, int32_t inat, int32_t nddl, int32_t ld);

// Footprint geometry of load type PNC (plane points as x, y pairs; a
// quadrilateral as five points, the fifth repeating the first).
struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};
void scoorchar(double x, double y, double theta, double a, double b, PlanePoint r[5]);
void scoornod(const int32_t k[8], const FArray<double> &vcorg, PlanePoint q[5], int32_t kq[8]);
void scoorinter(const PlanePoint q[5], const PlanePoint r[5], std::vector<PlanePoint> &p);
void scoorcoin(const PlanePoint q[5], const PlanePoint r[5], std::vector<PlanePoint> &p);
void scoornodchar(const PlanePoint q[5], const PlanePoint r[5], std::vector<PlanePoint> &pin,
                  std::vector<PlanePoint> &pout);
void transfolocale(const PlanePoint q[5], double x, double y, double &xi, double &eta);
void sangle(double dx, double dy, double &alpha);
void sdinteg(double xi1, double eta1, double xi2, double eta2, double xi3, double eta3, double s[8]);

// Free-format records whose length is read inside the record: the values
// are taken one by one, further lines read as they are needed.
class FreeRecord {
  public:
    FreeRecord(std::string_view keyword, std::string_view label) : keyword_(keyword), label_(label) {}
    void get(int32_t &v);
    void get(double &v);

  private:
    std::string next_word();
    std::string keyword_;
    std::string label_;
    std::vector<std::string> words_;
    std::size_t pos_ = 0;
    int32_t repeat_ = 0;
    std::string repeated_;
};

} // namespace voran
