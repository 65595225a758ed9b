"""Image generator: draws a plain picture for each prompt and keeps the records in image_history.json."""

import base64
import hashlib
import re

from src import control
from src.core import state

HISTORY_FILE = "image_history.json"  # list of GeneratedImage records, oldest first


def _picture(prompt: str, width: int, height: int) -> str:
    # An SVG data address needs no file or server; its colour tells prompts apart.
    colour = hashlib.sha256(prompt.encode("utf-8", "surrogateescape")).hexdigest()[:6]
    svg = (f"<svg xmlns='http://www.w3.org/2000/svg' width='{width}' height='{height}'>"
           f"<rect width='100%' height='100%' fill='#{colour}'/></svg>")
    return "data:image/svg+xml;base64," + base64.b64encode(svg.encode()).decode()


def _number(record: dict) -> int:
    suffix = record["id"].removeprefix("img_")
    return int(suffix) if suffix.isdigit() else 0


class ImageGenerator:
    def generate_image(self, prompt: str, model: str, quality: str, style: str, size: str) -> dict:
        return control.call("image_generator.generate_image", [prompt, model, quality, style, size],
                            lambda: self._generate(prompt, model, quality, style, size))

    def get_generation_history(self, limit: int) -> list[dict]:
        return control.call("image_generator.get_generation_history", [limit], lambda: self._history(limit))

    def delete_image(self, image_id: str) -> dict:
        return control.call("image_generator.delete_image", [image_id], lambda: self._delete(image_id))

    def _generate(self, prompt: str, model: str, quality: str, style: str, size: str) -> dict:
        if not prompt.strip():
            raise ValueError("prompt is empty")
        match = re.fullmatch(r"(\d+)x(\d+)", size)
        if not match:
            raise ValueError(f"size must be WIDTHxHEIGHT, got {size!r}")
        history = state.read(HISTORY_FILE, [])
        image = {
            "id": f"img_{1 + max(map(_number, history), default=0)}",
            "prompt": prompt,
            "model": model,
            "image_url": _picture(prompt, int(match[1]), int(match[2])),
            "status": "completed",
            "created_at": state.now(),
            "quality": quality or None,
            "style": style or None,
            "size": size,
        }
        state.write(HISTORY_FILE, history + [image])
        return image

    def _history(self, limit: int) -> list[dict]:
        # Newest first; a limit below one gives nothing.
        return list(reversed(state.read(HISTORY_FILE, [])))[:max(limit, 0)]

    def _delete(self, image_id: str) -> dict:
        history = state.read(HISTORY_FILE, [])
        remaining = [image for image in history if image["id"] != image_id]
        if len(remaining) == len(history):
            raise LookupError(f"no image with id {image_id}")
        state.write(HISTORY_FILE, remaining)
        return {"id": image_id, "status": "deleted"}


image_generator = ImageGenerator()
