#!/usr/bin/env python3
"""Independent oracle of the physics extension hooks' compatibility hashes.

Reads the hook tables of scripts/gen_physics_server.py and computes each
hook description's hash with its own MurmurHash3 and djb2, printing
"<class> <hook> <hash>" lines. Run from tests/.
"""

import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
module_found = importlib.util.spec_from_file_location("gen", os.path.join(HERE, "..", "..", "..", "scripts", "gen_physics_server.py"))
gen = importlib.util.module_from_spec(module_found)
module_found.loader.exec_module(gen)

M = 0xFFFFFFFF
SEED = 0x07F07C65


def rotl(x, r):
    return ((x << r) | (x >> (32 - r))) & M


def murmur(value, seed):
    value = (value * 0xCC9E2D51) & M
    value = rotl(value, 15)
    value = (value * 0x1B873593) & M
    seed ^= value
    seed = rotl(seed, 13)
    return (seed * 5 + 0xE6546B64) & M


def fmix(h):
    h ^= h >> 16
    h = (h * 0x85EBCA6B) & M
    h ^= h >> 13
    h = (h * 0xC2B2AE35) & M
    h ^= h >> 16
    return h


def djb2(text):
    h = 5381
    for ch in text:
        h = ((h << 5) + h + ord(ch)) & M
    return h


VARIANT = {"bool": 1, "int": 2, "float": 3, "Vector2": 5, "Vector3": 9, "Transform2D": 11, "AABB": 16, "Basis": 17,
           "Transform3D": 18, "RID": 23, "Callable": 25, "Array": 28, "PackedVector2Array": 35, "PackedVector3Array": 36}


def slot(type_name, dim, enums):
    """(variant type, class name) of a table type."""
    if type_name in ("uint32", "ObjectID", "int&", "Vector2*", "ptr"):
        return 2, ""
    if type_name in enums:
        return 2, "PhysicsServer%dD.%s" % (dim, type_name)
    if type_name == "Axis":
        return 2, "Vector3.Axis"
    if type_name == "Variant":
        return 0, ""
    if type_name == "Handler":
        return 24, "PhysicsServer3DRenderingServerHandler"
    if type_name.endswith("*"):
        return 24, type_name[:-1]
    return VARIANT[type_name], ""


def description_hash(ret, args, const, dim, enums):
    has_return = ret != "void"
    h = murmur(1 if has_return else 0, SEED)
    h = murmur(len(args), h)
    for t in ([ret] if has_return else []) + args:
        vtype, cls = slot(t, dim, enums)
        h = murmur(vtype, h)
        if cls:
            h = murmur(djb2(cls), h)
    h = murmur(0, h)  # no default values
    h = murmur(1 if const else 0, h)
    h = murmur(0, h)  # not vararg
    return fmix(h)


def main():
    for dim, ops_text, enums, body_text in ((2, gen.OPS_2D, gen.ENUMS_2D, gen.BODY_STATE_2D), (3, gen.OPS_3D, gen.ENUMS_3D, gen.BODY_STATE_3D)):
        names = [n for n, _ in enums]
        v, x = ("Vector2", "Transform2D") if dim == 2 else ("Vector3", "Transform3D")
        for cls, text in (("PhysicsServer%dDExtension" % dim, ops_text), ("PhysicsDirectBodyState%dDExtension" % dim, body_text)):
            for op in gen.parse_ops(text, names):
                args = [a.type for a in op.args]
                ret, const = op.ret, op.const
                if op.name.endswith("get_collision_exceptions"):
                    ret, args = "Array", ["RID"]
                elif op.name == "body_test_motion":
                    args = ["RID", x, v, "float"] + (["int"] if dim == 3 else []) + ["bool", "bool", "ptr"]
                print(cls, "_" + op.name, description_hash(ret, args, const, dim, names))
        # The space state's hooks unpack the query records.
        shape = ["RID", x, v, "float", "uint32", "bool", "bool"]
        space = "PhysicsDirectSpaceState%dDExtension" % dim
        hooks = {
            2: [("_intersect_ray", "bool", [v, v, "uint32", "bool", "bool", "bool", "ptr"]),
                ("_intersect_point", "int", [v, "ObjectID", "uint32", "bool", "bool", "ptr", "int"]),
                ("_intersect_shape", "int", shape + ["ptr", "int"]),
                ("_cast_motion", "bool", shape + ["ptr", "ptr"]),
                ("_collide_shape", "bool", shape + ["ptr", "int", "ptr"]),
                ("_rest_info", "bool", shape + ["ptr"])],
            3: [("_intersect_ray", "bool", [v, v, "uint32", "bool", "bool", "bool", "bool", "bool", "ptr"]),
                ("_intersect_point", "int", [v, "uint32", "bool", "bool", "ptr", "int"]),
                ("_intersect_shape", "int", shape + ["ptr", "int"]),
                ("_cast_motion", "bool", shape + ["ptr", "ptr", "ptr"]),
                ("_collide_shape", "bool", shape + ["ptr", "int", "ptr"]),
                ("_rest_info", "bool", shape + ["ptr"])],
        }[dim]
        for name, ret, args in hooks:
            print(space, name, description_hash(ret, args, False, dim, names))


if __name__ == "__main__":
    main()
