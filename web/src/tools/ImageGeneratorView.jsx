// The picture view of the 3D-design persona: a procedural picture for the user's input, drawn by the
// picture module, which is fetched the first time a picture is needed.
import { useEffect, useState } from 'react';
import { failureText } from '../common/failure_text.js';
import './picture.css';

let pictureModule = null;

export function loadPictureModule() {
  pictureModule ??= import('./ulvo_image_generator.js').catch((err) => {
    pictureModule = null;
    throw err;
  });
  return pictureModule;
}

export default function ImageGeneratorView({ prompt }) {
  // The outcome of the last finished prompt; the view is generating while it is not the current one.
  const [outcome, setOutcome] = useState({ prompt: '', picture: null, error: '' });

  useEffect(() => {
    if (!prompt) return undefined;
    let current = true;
    (async () => {
      try {
        const { generateAdvancedImage } = await loadPictureModule();
        const made = await generateAdvancedImage(prompt);
        if (current) setOutcome({ prompt, picture: made, error: '' });
      } catch (err) {
        if (current) {
          const error = `이미지 생성 실패: ${failureText(err)}`;
          setOutcome((last) => ({ prompt, picture: last.picture, error }));
        }
      }
    })();
    return () => {
      current = false;
    };
  }, [prompt]);

  const generating = Boolean(prompt) && outcome.prompt !== prompt;
  const { picture } = outcome;
  const error = generating ? '' : outcome.error;

  return (
    <div className="image-generator" data-testid="image-generator">
      {generating && <div className="image-generating">🎨 이미지 생성 중...</div>}
      {error && <div className="image-error">⚠️ {error}</div>}
      {picture ? (
        <>
          {/* The document is drawn by our own module and holds no text of the prompt. */}
          <div className="image-svg" dangerouslySetInnerHTML={{ __html: picture.svg }} />
          <div className="image-info">
            <div className="image-info-title">🎨 Quellor 생성 이미지</div>
            <div>스타일: {picture.style}</div>
            <div>분류: {picture.category === '3d' ? '3D' : '2D'}</div>
            <div>
              크기: {picture.width}×{picture.height}px
            </div>
            <div className="image-info-description">설명: {picture.description}</div>
            <div className="image-actions">
              <button type="button" title="SVG 다운로드">
                📥 SVG
              </button>
              <button type="button" title="SVG 복사">
                📋 복사
              </button>
              <button type="button" title="공유">
                📤 공유
              </button>
            </div>
          </div>
        </>
      ) : (
        !generating &&
        prompt &&
        !error && <div className="image-waiting">🎨 이미지 생성 준비 중...</div>
      )}
    </div>
  );
}
