// The large-rotation director shell of the 4-node "COQ4" under the
// large-strain module (option codes 246 and 546 of family 5): nodal frames,
// current directors, mid-surface kinematics, assumed transverse shear
// strains, the elastic law in stress resultants, and the element's tangent
// stiffness and internal forces.
//
// Node values u, 6 per node, node after node: u_x, u_y, u_z, theta_x,
// theta_y, theta_z, global and total since the initial configuration (the
// rotations one rotation vector theta).  After the first m = asse word 4
// values the same array holds 6 values per node whose first three are the
// node's unit initial director D.  X: initial coordinates, 3 per node.
// Nodal frame T_k: 3 x 3 by columns t1, t2, t3 = D_k, 9 reals per node.
// Director parameters of a node: a = theta . t1, b = theta . t2; the
// drilling rotation c = theta . t3 does not turn the director.
// Generalised strains and resultants, 8 per point: eps11, eps22, 2 eps12,
// kappa11, kappa22, 2 kappa12, gamma1, gamma2 and N11, N22, N12, M11, M22,
// M12, Q1, Q2, in the local Cartesian axes e1, e2 of the initial
// mid-surface.  Group reals: 2 Young's modulus, 3 Poisson's ratio, 4 the
// thickness.  Matrices are stored by columns.
#pragma once

#include "kernel/array.hpp"

#include <cstdint>

namespace voran {

// --- Kinematics and resultant law (gtep_shell_kinematics.cpp) ------------

// t1 and t2 of the frame t (3 x 3) whose third column holds the unit
// director D: the rotation that takes the z axis onto D applied to the x
// and y axes; D = (0, 0, -1) exactly gives t1 = (1, 0, -Dx), t2 = (0, -1, -Dy).
void ndbase(FView<double> t);
// The director d = R(a t1 + b t2) t3 of the frame t and its derivatives dd
// (3 x 2: d/da, d/db).
void drctr(FView<double> d, FView<double> dd, FView<double> t, double a, double b);
// Derivatives of the bilinear functions at (xi, eta).
void nq4(double xi, double eta, FView<double> dnxi, FView<double> dneta);
// Derivatives dns1, dns2 along the local axes e1, e2 of the initial
// mid-surface, the inverse Jacobian jinv (2 x 2) and the area element da.
void jac05(int32_t nnel, FView<double> dnxi, FView<double> dneta, FView<double> x, FView<double> dns1,
           FView<double> dns2, FView<double> jinv, double &da);
// The unit normal n of g1 x g2 and its length; a zero g1 x g2 stops the
// run with message 700 naming the element of record assmie.
void norl05(FView<double> g1, FView<double> g2, FView<double> n, double &length);
// The shear strains at the midpoints of the edges 1-2 (ga), 4-3 (gc), 1-4
// (gd) and 2-3 (gb); t the nodal frames, d the current directors (3 per
// node).
void ansgama(int32_t nnel, FView<double> x, FView<double> u, FView<double> t, FView<double> d, double &ga,
             double &gc, double &gd, double &gb);
// Membrane and bending strains (strains 1 to 6) with the gradients x,1,
// x,2 of the current positions and d,1, d,2 of the current directors.
void stepone05(int32_t nnel, FView<double> dns1, FView<double> dns2, FView<double> x, FView<double> u,
               FView<double> t, FView<double> d, FView<double> x1, FView<double> x2, FView<double> d1,
               FView<double> d2, FView<double> strains);
// The two shear strains (strains 7 and 8) at (xi, eta).
void steptwo05(double xi, double eta, FView<double> jinv, double ga, double gc, double gd, double gb,
               FView<double> strains);
// The 8 x 8 resultant law dmat and the resultants of the strains.
void stepthr05(FView<double> dmat, FView<double> resultants, FView<double> strains, FView<double> vprop);

// --- Tangent stiffness and internal forces (gtep_shell_tangent.cpp) ------

// The 8 x 5 strain-displacement matrix of node k (columns u_x, u_y, u_z, a,
// b); ddk: d d_k / d(a, b) (3 x 2); shear: the rows of ansbbs.
void discstrn(FView<double> b, int32_t k, FView<double> dns1, FView<double> dns2, FView<double> x1,
              FView<double> x2, FView<double> d1, FView<double> d2, FView<double> ddk, FView<double> shear);
// The gamma1 and gamma2 rows (2 x 20, 5 columns a node) at (xi, eta); dd:
// the 3 x 2 director derivatives of every node, 6 reals a node.
void ansbbs(double xi, double eta, FView<double> jinv, FView<double> x, FView<double> u, FView<double> d,
            FView<double> dd, FView<double> shear);
// out = (v . m(:, 1), v . m(:, 2)), m 3 x 2.
void shrprod(FView<double> out, FView<double> v, FView<double> m);
// c (4 x 4): c(k, l) multiplies dx_k . delta d_l in the variation of the
// shear work q_xi gamma_xi + q_eta gamma_eta.
void geotrshr(double xi, double eta, double qxi, double qeta, FView<double> x, FView<double> u, FView<double> c);
// h (2 x 2): the second derivatives of v . d(a, b) for the node of frame t
// and rotation vector (tx, ty, tz).
void geobndg(FView<double> h, FView<double> t, FView<double> v, double a, double b, double tx, double ty,
             double tz);
// g (6 x 6): the identity with its rotation block t (mode 1) or t^T
// (mode 2); any other mode leaves the identity.
void rotaglo(FView<double> g, FView<double> t, int32_t mode);
// The tangent ke (24 x 24, full) and the element vector fe (minus the
// internal forces) of one COQ4 from its initial coordinates x and its node
// values u (directors after asse word 4 values).
void riggtep05(FView<double> ke, FView<double> fe, FView<double> x, FView<double> u, FView<double> vprop,
               int32_t nnel);

} // namespace voran
