/*
 * Reads a mesh's display list back through GL feedback mode twice, first with directional lights
 * along the positive axes and then along the negative ones. The material is white and diffuse
 * only, and light i is coloured in channel i alone, so each pass's colour holds max(0, ±n) per
 * axis. feedbackCorners subtracts the two passes to get the signed normal. feedbackPass saves the
 * attributes and both matrices and restores them afterwards, so the caller's GL state is
 * unchanged.
 */
#include "feedback.h"

#include "gl_context.h"
#include "render/gl.h"
#include "render/state.h"

void MeshTest::SetUp() {
    if (!testOpenGL()) GTEST_SKIP() << "no GL context";
    // Earlier tests of the program set GL state directly, beside the render layer.
    brixForgetRenderState();
}

// One feedback pass with the lights pointing along sign * the axes.
static std::vector<float> feedbackPass(const Mesh* mesh, float sign) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-1000, 1000, -1000, 1000, -1000, 1000); // nothing is clipped
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    // With colour material off, colours the list sets do not replace the white diffuse material.
    glDisable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    const float none[4] = {0, 0, 0, 1}, one[4] = {1, 1, 1, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    // With one-sided lighting the normals of back-facing triangles are not flipped.
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, one);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    for (int i = 0; i < 3; i++) {
        float direction[4] = {0, 0, 0, 0}, colour[4] = {0, 0, 0, 1};
        // A w of 0 makes the light directional, along sign times axis i.
        direction[i] = sign;
        colour[i] = 1;
        glEnable(GL_LIGHT0 + i);
        glLightfv(GL_LIGHT0 + i, GL_POSITION, direction);
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colour);
        glLightfv(GL_LIGHT0 + i, GL_AMBIENT, none);
        glLightfv(GL_LIGHT0 + i, GL_SPECULAR, none);
    }
    for (int i = 3; i < 8; i++)
        glDisable(GL_LIGHT0 + i);

    // Each GL_3D_COLOR_TEXTURE vertex is 11 floats, and each polygon adds a token and a count. The
    // doubling and the 64 leave room to spare: the octahedron's 8 faces get 592 floats and need
    // 280.
    std::vector<float> buffer(64 + (size_t)mesh->faceCount * 3 * 11 * 2);
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(mesh->displayList);
    // A negative count means the buffer overflowed; the buffer is then emptied and parse sees
    // nothing.
    int count = glRenderMode(GL_RENDER);
    buffer.resize(count > 0 ? (size_t)count : 0);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    return buffer;
}

// Parses polygon tokens of 3D_COLOR_TEXTURE vertices (x, y, z, rgba, strq).
static std::vector<Corner> parse(const std::vector<float>& buffer) {
    std::vector<Corner> corners;
    size_t i = 0;
    while (i < buffer.size()) {
        GLenum token = (GLenum)buffer[i++];
        // An unknown token has no known length, so parsing stops there.
        if (token != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
        // The colour's red, green and blue land in normal, and s and t land in u and v.
        int n = (int)buffer[i++];
        for (int k = 0; k < n; k++, i += 11) {
            Corner c;
            c.position = Vec3{buffer[i], buffer[i + 1], buffer[i + 2]};
            c.normal = Vec3{buffer[i + 3], buffer[i + 4], buffer[i + 5]};
            c.u = buffer[i + 7];
            c.v = buffer[i + 8];
            corners.push_back(c);
        }
    }
    return corners;
}

std::vector<Corner> feedbackCorners(const Mesh* mesh) {
    std::vector<Corner> plus = parse(feedbackPass(mesh, 1.0f));
    std::vector<Corner> minus = parse(feedbackPass(mesh, -1.0f));
    // Both passes draw the same list, so their corners pair up by index.
    EXPECT_EQ(plus.size(), minus.size());
    for (size_t i = 0; i < plus.size() && i < minus.size(); i++) {
        // Example: a normal (0.6, -0.8, 0) lights (0.6, 0, 0) in the first pass and (0, 0.8, 0) in
        // the second, and their difference gives the normal back.
        plus[i].normal.x -= minus[i].normal.x;
        plus[i].normal.y -= minus[i].normal.y;
        plus[i].normal.z -= minus[i].normal.z;
    }
    return plus;
}
