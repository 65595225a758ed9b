// Hand-over point of the ecosystem manager view.
import React from 'react';

const SUBTITLES = {
  ko: '지능형 에이전트의 프로젝트와 기술 생태계를 관리합니다.',
  en: 'Manage intelligent agent projects and technical ecosystem.',
  ja: 'インテリジェントエージェントのプロジェクトと技術エコシステムを管理します。',
  zh: '管理智能代理项目和技术生态系统。',
};

export default function EcosystemView({ language }) {
  return (
    <div className="ecosystem-view view-fade" data-testid="ecosystem-view">
      <h1 className="view-title">ULVO Ecosystem</h1>
      <p className="view-subtitle">{SUBTITLES[language] ?? SUBTITLES.ko}</p>
    </div>
  );
}
