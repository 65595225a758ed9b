// The projects tab: the card that adds a project from a folder, and one card per project.
import { FolderPlus, Folder } from 'lucide-react';

export default function ProjectsTab({ projects, onAdd }) {
  return (
    <div className="eco-grid" data-testid="projects-tab">
      <button type="button" className="eco-card eco-add-card" onClick={onAdd}>
        <FolderPlus size={28} />
        <span>새 프로젝트 추가</span>
      </button>
      {projects.map((project, i) => (
        <div className="eco-card project-card" key={`${project.id}-${i}`}>
          <div className="eco-card-title">
            <Folder size={16} /> {project.name}
          </div>
          <div className="eco-path">{project.path}</div>
          <p className="eco-dim">{project.description}</p>
        </div>
      ))}
    </div>
  );
}
