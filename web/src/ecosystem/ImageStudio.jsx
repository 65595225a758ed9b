// The image sub-tab: the prompt studio and the gallery of generated pictures.
import { Trash2, WandSparkles } from 'lucide-react';
import { safeImageSrc, safeLinkHref } from '../common/safe_url.js';
import { IMAGE_MODELS, IMAGE_QUALITIES, IMAGE_STYLES } from './ecosystem_texts.js';
import { SelectField, TextField, koreanDate } from './fields.jsx';

// Shown where a picture is missing or fails to load.
export const PLACEHOLDER_PICTURE =
  'data:image/svg+xml;charset=utf-8,' +
  encodeURIComponent(
    '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">' +
      '<rect width="256" height="256" fill="#16161c"/>' +
      '<rect x="64" y="72" width="128" height="104" rx="10" fill="none" stroke="#646cff" stroke-width="8"/>' +
      '<circle cx="100" cy="108" r="12" fill="#a855f7"/>' +
      '<path d="M72 168l40-36 28 24 20-16 28 28" fill="none" stroke="#646cff" stroke-width="8"/></svg>',
  );

function Picture({ url }) {
  const src = safeImageSrc(url) ?? PLACEHOLDER_PICTURE;
  return (
    <img
      className="gallery-picture"
      src={src}
      alt=""
      onError={(e) => {
        if (e.currentTarget.src !== PLACEHOLDER_PICTURE) e.currentTarget.src = PLACEHOLDER_PICTURE;
      }}
    />
  );
}

export default function ImageStudio({ images, generators, onDelete }) {
  const { inputs, setInput, generating } = generators;
  return (
    <div data-testid="image-studio">
      <div className="eco-panel">
        <h4>
          <WandSparkles size={16} /> AI 이미지 생성 스튜디오
        </h4>
        <TextField
          label=""
          multiline
          value={inputs.imagePrompt}
          placeholder="이미지를 설명하세요... (예: a beautiful futuristic city at sunset, cyberpunk style)"
          disabled={generating}
          onChange={(v) => setInput('imagePrompt', v)}
        />
        <div className="eco-row">
          <SelectField
            label="모델"
            value={inputs.imageModel}
            options={IMAGE_MODELS}
            disabled={generating}
            onChange={(v) => setInput('imageModel', v)}
          />
          <SelectField
            label="품질"
            value={inputs.imageQuality}
            options={IMAGE_QUALITIES}
            disabled={generating}
            onChange={(v) => setInput('imageQuality', v)}
          />
          <SelectField
            label="스타일"
            value={inputs.imageStyle}
            options={IMAGE_STYLES}
            disabled={generating}
            onChange={(v) => setInput('imageStyle', v)}
          />
        </div>
        <button
          type="button"
          className="eco-button"
          data-generate="image"
          disabled={generating || inputs.imagePrompt.trim() === ''}
          onClick={generators.generateImage}
        >
          {generating ? '생성 중...' : '생성'}
        </button>
      </div>
      <h3>{`생성 이력 (${images.length})`}</h3>
      {images.length === 0 && !generating ? (
        <div className="eco-empty">
          <p>생성된 이미지가 없습니다</p>
          <p className="eco-dim">
            DALL-E 3, Stable Diffusion, 또는 HuggingFace를 사용하여 이미지를 생성해보세요!
          </p>
        </div>
      ) : (
        <div className="eco-grid">
          {images.map((image, i) => {
            const href = safeLinkHref(image.image_url);
            return (
              <div className="eco-card gallery-card" key={`${image.id}-${i}`} data-image={image.id}>
                <Picture url={image.image_url} />
                <div className="eco-card-title">{String(image.model ?? '').toUpperCase()}</div>
                <p className="eco-dim gallery-prompt">{image.prompt}</p>
                {image.quality && <div className="eco-dim">{`품질: ${image.quality}`}</div>}
                {image.style && <div className="eco-dim">{`스타일: ${image.style}`}</div>}
                <div className="eco-dim">{koreanDate(image.created_at)}</div>
                <div className="eco-row">
                  {href && (
                    <a href={href} target="_blank" rel="noopener noreferrer">
                      열기
                    </a>
                  )}
                  <button
                    type="button"
                    className="eco-icon-button"
                    aria-label="이미지 삭제"
                    onClick={() => onDelete(image)}
                  >
                    <Trash2 size={14} />
                  </button>
                </div>
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
