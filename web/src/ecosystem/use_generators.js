// The backend generators of the productivity and analysis tabs: their inputs, one shared busy flag
// and this visit's results, newest first.
import { useRef, useState } from 'react';
import * as client from '../backend/client.js';
import { failureText } from '../common/failure_text.js';
import { alertBox } from './boxes.js';

export const INITIAL_INPUTS = Object.freeze({
  imagePrompt: '',
  imageModel: 'dalle',
  imageQuality: 'hd',
  imageStyle: 'vibrant',
  presentationTopic: '',
  audience: 'team',
  slideCount: '10',
  codeTask: '',
  language: 'python',
  documentTopic: '',
  docType: 'markdown',
  docLength: 'medium',
  analysisData: '',
  analysisType: 'summary',
});

// An emptied or unreadable field sends null.
export function slideCountOf(text) {
  const n = Number.parseInt(text, 10);
  return Number.isNaN(n) ? null : n;
}

const newId = () => String(Date.now());
const now = () => new Date().toISOString();

export function useGenerators({ setImages, backend = client }) {
  const [inputs, setInputs] = useState(INITIAL_INPUTS);
  const [generating, setGenerating] = useState(false);
  const [presentations, setPresentations] = useState([]);
  const [codes, setCodes] = useState([]);
  const [documents, setDocuments] = useState([]);
  const [analyses, setAnalyses] = useState([]);
  // The buttons are disabled while one runs; this also stops a second click in the same frame.
  const running = useRef(false);

  const setInput = (key, value) => setInputs((all) => ({ ...all, [key]: value }));

  async function generate({ input, emptyText, request, onSuccess, failurePrefix }) {
    if (inputs[input].trim() === '') {
      alertBox(emptyText);
      return;
    }
    if (running.current) return;
    running.current = true;
    setGenerating(true);
    try {
      const data = await request();
      if (data?.success) {
        onSuccess(data);
        setInput(input, '');
      } else {
        alertBox(`⚠️ 오류: ${data?.message || 'Unknown error'}`);
      }
    } catch (err) {
      alertBox(`${failurePrefix}${failureText(err)}`);
    } finally {
      running.current = false;
      setGenerating(false);
    }
  }

  const generateImage = () =>
    generate({
      input: 'imagePrompt',
      emptyText: '프롬프트를 입력하세요.',
      failurePrefix: '이미지 생성 실패: ',
      // The model and the quality only label the entry: the backend writes a prompt, not a picture.
      request: () =>
        backend.generateImagePrompt({ prompt: inputs.imagePrompt, style: inputs.imageStyle }),
      onSuccess: (data) => {
        const entry = {
          id: newId(),
          prompt: inputs.imagePrompt,
          model: inputs.imageModel,
          image_url: data.prompt,
          status: 'completed',
          created_at: now(),
          style: inputs.imageStyle,
          quality: inputs.imageQuality,
          size: '1024x1024',
        };
        setImages((list) => [entry, ...list]);
        alertBox(`✅ 이미지 프롬프트가 생성되었습니다!\n\n${data.prompt}`);
      },
    });

  const generatePresentation = () =>
    generate({
      input: 'presentationTopic',
      emptyText: '주제를 입력하세요.',
      failurePrefix: '프레젠테이션 생성 실패: ',
      request: () =>
        backend.generatePresentation({
          topic: inputs.presentationTopic,
          audience: inputs.audience,
          numSlides: slideCountOf(inputs.slideCount),
        }),
      onSuccess: (data) => {
        const entry = {
          id: newId(),
          title: inputs.presentationTopic,
          slides: data.slides_count,
          filename: data.filename,
          size: data.file_size_kb,
          createdAt: now(),
        };
        setPresentations((list) => [entry, ...list]);
        alertBox(
          `✅ 프레젠테이션 생성 완료!\n${data.slides_count}개 슬라이드\n파일: ${data.filename}`,
        );
      },
    });

  const generateCode = () =>
    generate({
      input: 'codeTask',
      emptyText: '작업을 설명해주세요.',
      failurePrefix: '코드 생성 실패: ',
      request: () => backend.generateCode({ task: inputs.codeTask, language: inputs.language }),
      onSuccess: (data) => {
        const entry = {
          id: newId(),
          task: inputs.codeTask,
          language: data.language,
          code: data.code,
          createdAt: now(),
        };
        setCodes((list) => [entry, ...list]);
        alertBox(`✅ 코드 생성 완료!\n언어: ${data.language}`);
      },
    });

  const generateDocument = () =>
    generate({
      input: 'documentTopic',
      emptyText: '주제를 입력하세요.',
      failurePrefix: '문서 생성 실패: ',
      request: () =>
        backend.generateDocument({
          topic: inputs.documentTopic,
          docType: inputs.docType,
          length: inputs.docLength,
        }),
      onSuccess: (data) => {
        const entry = {
          id: newId(),
          topic: inputs.documentTopic,
          type: data.doc_type,
          content: data.content,
          filename: data.filename,
          createdAt: now(),
        };
        setDocuments((list) => [entry, ...list]);
        alertBox(`✅ 문서 생성 완료!\n파일: ${data.filename}`);
      },
    });

  const analyze = () =>
    generate({
      input: 'analysisData',
      emptyText: '분석할 데이터를 입력하세요.',
      failurePrefix: '분석 실패: ',
      request: () =>
        backend.analyzeData({ data: inputs.analysisData, analysisType: inputs.analysisType }),
      onSuccess: (data) => {
        const entry = {
          id: newId(),
          type: data.analysis_type,
          dataSize: data.data_size,
          summary: data.summary,
          analysis: data.analysis,
          createdAt: now(),
        };
        setAnalyses((list) => [entry, ...list]);
        alertBox(`✅ 분석 완료!\n요약: ${data.summary}`);
      },
    });

  return {
    inputs,
    setInput,
    generating,
    presentations,
    codes,
    documents,
    analyses,
    generateImage,
    generatePresentation,
    generateCode,
    generateDocument,
    analyze,
  };
}
