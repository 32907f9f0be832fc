// Load type LAM: the confinement forces of an excavation.  On listed faces
// of the excavation boundary the tractions s σ n are stored per face node
// (σ an initial stress state averaged at the nodes over chosen groups,
// optionally made total by a pore-water pressure; n the unit normal; s the
// orientation sign of the face against its element) and integrated by the
// face-load routine as surface forces (kind 7).  A geostatic state is also
// added to the case's initial stresses.
#include "model/char.hpp"

#include "fe/family_dispatch.hpp"
#include "fe/mesh_queries.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/display.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/units.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/run_files.hpp"
#include "kernel/unit_table.hpp"
#include "model/data_records.hpp"
#include "model/earlier_results.hpp"
#include "model/listing.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <cstdlib>

namespace voran {

namespace {

// Place given to the record readers, so that a data error met here is reported under module CHAR,
// option LAM.
const RecordPlace kLam{"CHAR", "LAM "};

// Water data of the FD option. At a node of head h and position x the pressure is pw * (h -
// vert·x), counted only where positive; present stays false without FD and the stresses are then
// used as they are.
struct Water {
    bool present = false;
    double vert[3] = {};
    double pw = 0.0;
};

// Corner positions of the faces of the solid shapes, each face in its
// running order.
bool runs_like(const int32_t *face, int32_t n, const int32_t *corners) {
    // Tries each corner as the starting point, going round cyclically. Face 4,7,9 matches corners
    // 7,9,4 from start 2, while the reversed face 4,9,7 matches from no start, which is how the
    // direction is told.
    for (int32_t start = 0; start < n; ++start) {
        bool same = true;
        for (int32_t k = 0; k < n && same; ++k) same = face[k] == corners[(start + k) % n];
        if (same) return true;
    }
    return false;
}

// 1 when the face (its first nodes a, b, ...) runs in the element's
// direction, 0 when not, -1 when its first node is no corner (2D).
int32_t face_direction(int32_t e, const int32_t *nodes, int32_t code) {
    const int32_t first = model::kpnte(e), nslots = model::kpnte(e + 1) - first;
    // Positions are counted from 1 within the element, as in the face tables below.
    auto node = [&](int32_t pos) { return model::knte(first + pos - 1); };
    if (codl.ndim == 2) {
        // Only corners are compared: a 6-slot element has 3 and an 8- or 9-slot one has 4, stored
        // ahead of the other nodes.
        const int32_t nc = nslots == 6 ? 3 : (nslots == 8 || nslots == 9 ? 4 : nslots);
        // The corner after k is k % nc + 1, which wraps: with nc = 4, corner 4 is followed by
        // corner 1. The face's second node must be that next corner to give 1.
        for (int32_t k = 1; k <= nc; ++k)
            if (node(k) == nodes[0]) return node(k % nc + 1) == nodes[1] ? 1 : 0;
        return -1;
    }
    // The number of corners follows from the face code here, not from the element: 6 nodes give a
    // triangle, 8 or 9 a quadrilateral.
    const int32_t nc = code == 6 ? 3 : (code == 8 || code == 9 ? 4 : code);
    // Local corner numbers, one face per row. The order within a row matters: two faces sharing an
    // edge run it in opposite directions (edge 3-4 of the hexahedron is 4,3 in its first row and
    // 3,4 in its fourth), so all rows turn the same way about the element. Swapping two entries
    // would reverse the sign of the forces on that face.
    static const int32_t hexa[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {2, 3, 7, 6}, {3, 4, 8, 7}, {1, 5, 8, 4}, {1, 2, 6, 5}};
    static const int32_t prism3[2][3] = {{1, 3, 2}, {4, 5, 6}};
    static const int32_t prism4[3][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {3, 1, 4, 6}};
    static const int32_t tetra[4][3] = {{1, 3, 2}, {2, 3, 4}, {1, 4, 3}, {1, 2, 4}};
    // The third character of the element type tells the solid shape; a shorter name gives a blank,
    // which no case below accepts.
    const char shape = model::ktype(e).size() > 2 ? model::ktype(e)[2] : ' ';
    // The result is 0 as soon as no row matches in its running order, so unlike in 2D there is no
    // -1 for a face that is foreign to the element.
    auto test = [&](const int32_t *table, int32_t nfaces, int32_t width) {
        for (int32_t f = 0; f < nfaces; ++f) {
            int32_t corners[4];
            for (int32_t k = 0; k < width; ++k) corners[k] = node(table[f * width + k]);
            if (runs_like(nodes, width, corners)) return 1;
        }
        return 0;
    };
    // A prism has both triangular and quadrilateral faces, so the corner count chooses its table.
    // A pair of shape and count not listed here is refused by ervali.
    if (shape == 'H' && nc == 4) return test(&hexa[0][0], 6, 4);
    if (shape == 'P' && nc == 3) return test(&prism3[0][0], 2, 3);
    if (shape == 'P' && nc == 4) return test(&prism4[0][0], 3, 4);
    if (shape == 'T' && nc == 3) return test(&tetra[0][0], 4, 3);
    ervali("LAMBDC", "NNFP", nc);
}

void print_faces(int32_t nf, int32_t nmf) {
    aftifa();
    const int32_t row = nmf + 1;
    auto face_text = [&](int32_t f) {
        // The code sits in the last slot of the face's row. With nmf = 3 a row has 4 slots: face 2
        // has its nodes in 5 to 7 and its code in 8.
        const int32_t code = char_m::knum(int64_t(f) * row);
        const int32_t shown = std::min(code == 99 ? 8 : (code == 32 ? 3 : code), nmf);
        std::string t = fformat1("(4X,I7,4X)", f);
        for (int32_t s = 1; s <= shown; ++s) t += fformat1("(I7)", char_m::knum(int64_t(f - 1) * row + s));
        // Padding to 78 columns aligns the second face of a line; a longer text is kept whole.
        t.resize(std::max<std::size_t>(t.size(), 78), ' ');
        return t;
    };
    for (int32_t f = 1; f <= nf; f += 2)
        listing_line(face_text(f) + (f + 1 <= nf ? std::string(6, ' ') + face_text(f + 1) : std::string()));
}

} // namespace

// The order of the reads is the order of the data: sizes, face nodes, groups, M1, then the
// optional FD records. They are all read even when there is no face or no group, so that the data
// file is left at the next load type.
void lamcha() {
    const int32_t ndim = codl.ndim, nnt = codl.nnt, nelt = elem.nelt, lu = esexe.listing_unit;
    if (esexe.mexe >= 1) {
        aftich("FORCESREPA", 2, "-", cchar.nlines);
        afflbl(2);
        aftitr("FORSOUTENE", 32, 3, " ");
    }
    int32_t nf = 0, nmf = 0;
    read_values(kLam, "NF,NMF", nf, nmf);
    if (nf < 0) ervali("LAMCHA", "NF", nf);
    // The upper limit of 10 also protects the local arrays nodes and normals, which hold ten
    // nodes.
    if (nmf < 1 || nmf > std::min(elem.nnel, 10)) ervali("LAMCHA", "NMF", nmf);
    forep.nfac = nf;
    forep.nnfac = nmf;
    if (esexe.mexe >= 1) {
        afflbl(3);
        afvali("NBRFACELEC", nf, 55, 11);
        afvali("NBRMAXNFAC", nmf, 55, 11);
    }
    const int32_t row = nmf + 1;
    const int64_t nvalues = int64_t{nf} * nmf * ndim;
    // Done before anything is written to the shared arrays, with 64-bit products so that large
    // counts cannot wrap. Two faces of 3 nodes in 2D need 2 * 4 = 8 integers (a code per face
    // included) and 2 * 3 * 2 = 12 reals.
    if (int64_t{nf} * row > secur.value || nvalues > char_m::vf.size()) {
        int32_t nlines = 2;
        afmult("CHARCONCOM", nlines, 11, 1, 1);
        gsterr("LAMCHA", 311, 1);
    }
    // Zero is the final value for faces that no listed group owns and for node slots a face does
    // not use.
    for (int64_t k = 1; k <= nvalues; ++k) char_m::vf(k) = 0.0;
    if (esexe.mexe >= 2) {
        afflbl(3);
        aftitr("LECNUMEFAC", 11, 5, "*");
    }
    read_array(kLam, "NFP(I,J) I=1,NMF J=1,NF", char_m::knum.view(), int64_t{nf} * nmf);
    // The nodes were read packed, nmf per face, and are spread in place to rows of nmf + 1 to make
    // room for the code. Going from the end keeps unread values intact: with nmf = 3, the code of
    // face 1 goes to slot 4, where the first node of face 2 was read.
    for (int32_t f = nf; f >= 1; --f) {
        int32_t n = 0;
        bool marked = false;
        for (int32_t s = nmf; s >= 1; --s) {
            int32_t node = char_m::knum(int64_t(f - 1) * nmf + s);
            // -1 stands for an absent node: it is stored as 0 and marks the face. A plain 0 is an
            // empty slot and is merely not counted.
            if (node == -1) {
                marked = true;
                node = 0;
            } else if (node < 0 || node > nnt) {
                ervali("LAMCHA", "NOEUD", node);
            }
            if (node != 0) ++n;
            char_m::knum(int64_t(f - 1) * row + s) = node;
        }
        int32_t code = marked ? 99 : n;
        // Line faces of 3, 4 and 5 nodes get codes 32, 33 and 34, so that a 3-node line is not
        // confused with a 3-node triangle, whose code stays 3.
        if (ndim == 2 && n >= 3 && n <= 5) code = 29 + n;
        char_m::knum(int64_t(f) * row) = code;
    }
    for (int32_t f = 1; f <= nf; ++f) {
        const int32_t code = char_m::knum(int64_t(f) * row);
        if (code == 33 || code == 34) {
            wlig("l+e", " ");
            wlig("l+e", "*** Elements MBT10 ou MBT15  ***");
            wlig("l+e", "*** non implementes dans LAM ***");
            gsterr("LAMCHA", 9999, 1);
        }
        // A face with an absent mid-side node has no last node for the
        // element search: only complete faces are taken.
        if (code == 99) ervali("LAMCHA", "NNFP", code);
        // The element search and the tractions take the face's nodes from
        // its first slots: a face needs two nodes there at least, and no
        // empty slot before its last node.
        const int32_t nfn = code == 32 ? 3 : code;
        if (nfn < 2) ervali("LAMCHA", "NNFP", code);
        for (int32_t s = 1; s <= nfn; ++s)
            if (char_m::knum(int64_t(f - 1) * row + s) == 0) ervali("LAMCHA", "NFP", 0);
    }

    // lambdc: the groups, the state, the optional water pressure.
    const int64_t lsig = cont.nsig, ltab = int64_t{nelt} * lsig;
    FArray<int32_t> kgs(std::max(elem.ngrpe, 1)), kgz(std::max(elem.ngrpe, 1)), knbre(std::max(nnt, 1));
    // vsg feeds the nodal averages; vcoel is kept for the addition to vsig at the end.
    FArray<double> vcoel(std::max<int64_t>(ltab, 1)), vp(std::max(nnt, 1));
    FArray<float> vsg(std::max<int64_t>(std::max<int64_t>(ltab, nnt), 1));
    FreeRecord groups("LAM ", "NG,(KG(I),I=1,NG)");
    int32_t ng = 0;
    groups.get(ng);
    if (ng < 0 || ng > elem.ngrpe) ervali("LAMBDC", "NG", ng);
    for (int32_t i = 1; i <= ng; ++i) {
        groups.get(kgs(i));
        // The sign of a group number is a choice of force direction, kept in kgs; kgz is the group
        // itself. -3 means group 3 with the forces reversed.
        kgz(i) = std::abs(kgs(i));
        if (kgz(i) > elem.ngrpe) ervali("LAMBDC", "KG", kgs(i));
    }
    int32_t m1 = 0, igeo = 0;
    read_values(kLam, "M1: CALCUL FORCES DECONF", m1);
    if (m1 == 0) {
        // Remembered for the end of the routine: stresses read from a results file are not added
        // to vsig.
        igeo = 1;
        geosta(model::vcorg, model::knte, model::kpnte, model::ktype, model::kpgre, model::kprop, vcoel.view(),
               vsg.view(), knbre, 1);
    } else if (m1 > 0) {
        int32_t unit = 0;
        std::string name(256, ' ');
        fv4ndo(unit, name);
        int32_t count = 0;
        lecsig(count, vsg.view(), vcoel.view(), model::kpgre, unit, 0);
        ficclo(unit);
    }
    Water water;
    {
        std::string text(128, ' ');
        int32_t length = 0;
        rlig("d", text, length);
        if (length > 0 && text.compare(0, 2, "FD") == 0) {
            water.present = true;
            read_values(kLam, "VERTIX,VERTIY,VERTIZ   (FD)", water.vert[0], water.vert[1], water.vert[2]);
            read_values(kLam, "PW (DANS LE MOT CLE FD)", water.pw);
            int32_t mfd = 0;
            read_values(kLam, "MFD (DANS LE MOT CLE FD)", mfd);
            // Source of the heads: 0 reads one per node, 2 one value for the whole mesh, 1 a
            // results file.
            if (mfd == 0) {
                read_array(kLam, "VH(I) I=1,NNT (MOT CLE FD)", vp.view(), nnt);
            } else if (mfd == 2) {
                double h0 = 0.0;
                read_values(kLam, "H0 (MOT CLE FD)", h0);
                vp.fill(h0);
            } else if (mfd == 1) {
                int32_t unit = 0;
                std::string name(256, ' ');
                fv4ndo(unit, name);
                // The heads go to vp only: vsg keeps the stresses read above.
                FArray<float> heads4(std::max(nnt, 1));
                lechyd(heads4.view(), vp.view(), model::knte, model::kpnte, model::kpgre, knbre.view(), unit);
                ficclo(unit);
            } else {
                ervali("LAMBDC", "MFD", mfd);
            }
        } else if (length > 0) {
            // The line is not an FD option, so it is given back for the next reader; otherwise a
            // load type would be lost.
            io_backspace(cjdd.unit);
        }
    }

    // In 2D the xx, yy and xy stresses are enough: the fourth stored component, zz, has no part in
    // an in-plane traction.
    const int32_t ncp = ndim == 2 ? 3 : 6;
    if (ng >= 1 && nf >= 1) {
        FArray<int32_t> kpnig(nnt + 2), knig(std::max(model::kpnte(nelt + 1), 1));
        FArray<double> vcont(int64_t{ncp} * std::max(nnt, 1));
        FArray<double> normals(3 * 10);
        int32_t s = 0;
        for (int32_t i = 1; i <= ng; ++i) {
            // Builds the inverse table for this group alone: the elements around node n are
            // knig(kpnig(n)) to knig(kpnig(n + 1) - 1).
            iknteg(model::knte, model::kpnte, knig.view(), kpnig.view(), model::kpgre, nnt, nelt, kgz(i));
            // The averaging goes over the whole mesh, so it is done once per group, and only when
            // the group owns a face.
            bool averaged = false;
            auto elements_of = [&](int32_t n) { return std::pair(kpnig(n), kpnig(n + 1) - 1); };
            for (int32_t f = 1; f <= nf; ++f) {
                const int64_t fb = int64_t(f - 1) * row;
                const int32_t code = char_m::knum(fb + nmf + 1);
                const int32_t nfn = code == 32 ? 3 : code;
                int32_t nodes[10];
                for (int32_t k = 0; k < std::min(nfn, 10); ++k) nodes[k] = char_m::knum(fb + k + 1);
                const int32_t a = nodes[0], b = nodes[1], z = nodes[nfn - 1];
                auto has = [&](int32_t n, int32_t e) {
                    const auto [lo, hi] = elements_of(n);
                    for (int32_t k = lo; k <= hi; ++k)
                        if (knig(k) == e) return true;
                    return false;
                };
                // The owner is the first element of the group holding the first, second and last
                // nodes of the face. Without one the face is passed over and keeps what it has.
                int32_t owner = 0;
                const auto [zlo, zhi] = elements_of(z);
                for (int32_t k = zlo; k <= zhi && owner == 0; ++k)
                    if (has(a, knig(k)) && has(b, knig(k))) owner = knig(k);
                if (owner == 0) continue;
                const int32_t dir = face_direction(owner, nodes, code);
                // A face running in its element's direction gets -1 for group 3 and +1 for group
                // -3; a face running the other way gets the opposite signs.
                if (dir == 1) s = kgs(i) >= 0 ? -1 : 1;
                if (dir == 0) s = kgs(i) >= 1 ? 1 : -1;
                if (!averaged) {
                    averaged = true;
                    knbre.fill(0);
                    vcont.fill(0.0);
                    for (int32_t e = 1; e <= nelt; ++e) {
                        if (model::kpgre(e) != kgz(i)) continue;
                        int32_t ifam = 0, ierr = 0;
                        family(model::ktype(e), ifam, ierr);
                        // Number of values stored per node, which depends on the element family;
                        // only the first ncp are averaged, but p must advance by all of them.
                        const int32_t nval = ifam == 45 ? 8 : (ifam == 42 ? 6 : (ifam == 41 ? 4 : (ndim == 2 ? 4 : 6)));
                        int64_t p = int64_t(e - 1) * lsig;
                        for (int32_t q = model::kpnte(e); q < model::kpnte(e + 1); ++q) {
                            const int32_t n = model::knte(q);
                            // An empty node slot does not advance p: the stresses are taken as
                            // stored for the present nodes only.
                            if (n == 0) continue;
                            knbre(n) += 1;
                            for (int32_t c = 1; c <= ncp; ++c)
                                if (p + c <= vsg.size()) vcont(int64_t(n - 1) * ncp + c) += vsg(p + c);
                            p += nval;
                        }
                    }
                    for (int32_t n = 1; n <= nnt; ++n) {
                        // Nodes outside the group have no contribution and would divide by zero.
                        if (knbre(n) == 0) continue;
                        for (int32_t c = 1; c <= ncp; ++c) vcont(int64_t(n - 1) * ncp + c) /= knbre(n);
                        if (!water.present) continue;
                        // With vert = (0, 1), pw = 10 and a head of 12, a node at y = 4 has p =
                        // (12 - 4) * 10 = 80, taken off the normal stresses only. A head of 3
                        // gives a negative p and changes nothing. Applied after the averaging, it
                        // counts once per node whatever the number of elements there.
                        double p = vp(n);
                        for (int32_t c = 1; c <= ndim; ++c) p -= water.vert[c - 1] * model::vcorg(int64_t(n - 1) * ndim + c);
                        p *= water.pw;
                        if (p > 0)
                            for (int32_t c = 1; c <= ndim; ++c) vcont(int64_t(n - 1) * ncp + c) -= p;
                    }
                }
                normal(model::vcorg.view(), char_m::knum.at(fb + 1), normals.view(), nfn, codl);
                for (int32_t k = 1; k <= nfn; ++k) {
                    // sb finds the node in vcont; vb finds the slot in vf, where each face takes
                    // nmf * ndim values even if it has fewer nodes. With nmf = 3 in 2D, node 3 of
                    // face 2 has vb = 6 + 4 and fills vf(11) and vf(12).
                    const int64_t sb = int64_t(nodes[k - 1] - 1) * ncp;
                    auto sg = [&](int32_t c) { return vcont(sb + c); };
                    const int64_t vb = int64_t(f - 1) * nmf * ndim + int64_t(k - 1) * ndim;
                    if (ndim == 2) {
                        const double nx = normals(2 * k - 1), ny = normals(2 * k);
                        // Assigned, not added: when elements of two listed groups own the face,
                        // the later group's tractions remain. With n = (0, 1), σyy = -50, σxy = 5
                        // and s = -1 the result is (-5, 50).
                        char_m::vf(vb + 1) = s * (nx * sg(1) + ny * sg(3));
                        char_m::vf(vb + 2) = s * (ny * sg(2) + nx * sg(3));
                    } else {
                        const double nx = normals(3 * k - 2), ny = normals(3 * k - 1), nz = normals(3 * k);
                        // The components are in the order xx, yy, zz, xy, yz, zx; another order
                        // would mix the shears.
                        char_m::vf(vb + 1) = s * (nx * sg(1) + ny * sg(4) + nz * sg(6));
                        char_m::vf(vb + 2) = s * (nx * sg(4) + ny * sg(2) + nz * sg(5));
                        char_m::vf(vb + 3) = s * (nx * sg(6) + ny * sg(5) + nz * sg(3));
                    }
                }
            }
        }
    }

    if (esexe.mexe >= 2) {
        print_faces(nf, nmf);
        aftifr(10, nmf, ndim);
        for (int32_t f = 1; f <= nf; ++f) {
            fwrite(lu, "(25X,A,1X,I7)", vocabulary_text("FACENUMERO"), f);
            FItems items;
            for (int64_t k = 1; k <= int64_t{nmf} * ndim; ++k)
                items.emplace_back(char_m::vf(int64_t(f - 1) * nmf * ndim + k));
            fwrite_items(lu, "(11X,1P,10E11.3)", items);
        }
        forep.nvf = ndim * nmf;
    }
    // Without assembly the call ends with the tractions computed and listed; vsig is untouched.
    if (typex.value == 0) return;
    // Must be set before asspre, which integrates vf as this kind of force.
    forep.inat = 7;
    asspre();
    // The whole mesh receives the geostatic state, not only the listed groups, and without the
    // water pressure, which went to the nodal averages alone.
    if (igeo == 1)
        for (int64_t j = 1; j <= ltab; ++j) char_m::vsig(j) += vcoel(j);
}

} // namespace voran
