// Hand-over point of the persona selector: the badge "id | label"; the dropdown belongs to the chat flow.
import React from 'react';

export default function PersonaSelector({ persona, label }) {
  return (
    <div className="persona-selector">
      <span className="persona-badge">
        <span className="persona-name">{persona}</span>
        <span className="persona-sep">|</span>
        <span className="persona-label">{label}</span>
      </span>
    </div>
  );
}
