import { render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import ImageGeneratorView from './ImageGeneratorView.jsx';

describe('ImageGeneratorView', () => {
  it('draws nothing for an empty prompt', () => {
    const { container } = render(<ImageGeneratorView prompt="" />);
    expect(container.querySelector('svg')).toBeNull();
    expect(screen.queryByText('🎨 이미지 생성 준비 중...')).toBeNull();
  });

  it('shows the picture with its information rows', async () => {
    const { container } = render(<ImageGeneratorView prompt="a cube" />);
    await waitFor(() => expect(container.querySelector('.image-svg svg')).not.toBeNull());
    expect(screen.getByText('스타일: 3D 큐브')).toBeInTheDocument();
    expect(screen.getByText('분류: 3D')).toBeInTheDocument();
    expect(screen.getByText('크기: 512×512px')).toBeInTheDocument();
    expect(screen.getByTitle('SVG 다운로드')).toHaveTextContent('📥 SVG');
  });

  it('keeps the earlier picture while the next one is made, then replaces it', async () => {
    const { container, rerender } = render(<ImageGeneratorView prompt="a cube" />);
    await waitFor(() => expect(screen.getByText('분류: 3D')).toBeInTheDocument());
    rerender(<ImageGeneratorView prompt="mandala" />);
    expect(container.querySelector('.image-svg svg')).not.toBeNull();
    await waitFor(() => expect(screen.getByText('스타일: 만다라')).toBeInTheDocument());
  });
});
