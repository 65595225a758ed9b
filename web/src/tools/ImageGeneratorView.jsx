// Hand-over point of the procedural picture view that the chat shows for the 3D-design persona;
// the picture part fills it.
import React from 'react';

export default function ImageGeneratorView({ prompt }) {
  return <div className="image-generator" data-testid="image-generator" title={prompt} />;
}
