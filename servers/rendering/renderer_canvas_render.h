#pragma once

// The canvas renderer's record of one canvas item: its draw commands and the
// bounding rectangle computed from them.

#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

class RendererCanvasRender {
public:
	struct Item {
		struct Command {
			enum Type {
				TYPE_RECT,
				TYPE_NINEPATCH,
				TYPE_POLYGON,
				TYPE_PRIMITIVE,
				TYPE_MESH,
				TYPE_MULTIMESH,
				TYPE_PARTICLES,
				TYPE_TRANSFORM,
				TYPE_CLIP_IGNORE,
				TYPE_ANIMATION_SLICE,
			};

			Command *next = nullptr;
			Type type;

			explicit Command(Type p_type)
			    : type(p_type) {}
			virtual ~Command() = default;
		};

		struct CommandRect : Command {
			Rect2 rect;
			CommandRect()
			    : Command(TYPE_RECT) {}
		};

		struct CommandNinePatch : Command {
			Rect2 rect;
			CommandNinePatch()
			    : Command(TYPE_NINEPATCH) {}
		};

		struct CommandPolygon : Command {
			Rect2 bounds; // kept when the polygon is recorded
			CommandPolygon()
			    : Command(TYPE_POLYGON) {}
		};

		struct CommandPrimitive : Command {
			Vector<Vector2> points;
			CommandPrimitive()
			    : Command(TYPE_PRIMITIVE) {}
		};

		struct CommandMesh : Command {
			RID mesh;
			RID texture;
			RID mesh_instance;
			CommandMesh()
			    : Command(TYPE_MESH) {}
			// The mesh instance belongs to the mesh storage.
			~CommandMesh() override;
		};

		struct CommandMultiMesh : Command {
			RID multimesh;
			CommandMultiMesh()
			    : Command(TYPE_MULTIMESH) {}
		};

		struct CommandParticles : Command {
			RID particles;
			CommandParticles()
			    : Command(TYPE_PARTICLES) {}
		};

		struct CommandTransform : Command {
			Transform2D xform;
			CommandTransform()
			    : Command(TYPE_TRANSFORM) {}
		};

		struct CommandClipIgnore : Command {
			bool ignore = false;
			CommandClipIgnore()
			    : Command(TYPE_CLIP_IGNORE) {}
		};

		RID skeleton;
		bool custom_rect = false;
		bool update_when_visible = false;
		mutable bool rect_dirty = true;
		mutable Rect2 rect;

		// Takes ownership of the command and appends it.
		void push_command(Command *p_command);
		void clear_commands();
		const Command *get_commands() const { return commands; }

		// The bounds of the commands, cached until they change.
		Rect2 get_rect() const;

		Item() = default;
		Item(const Item &) = delete;
		Item &operator=(const Item &) = delete;
		~Item() { clear_commands(); }

	private:
		Command *commands = nullptr;
		Command *last_command = nullptr;
	};
};
